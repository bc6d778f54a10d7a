// The process engine: everything a program of processes needs.
#pragma once

#include "core.h"
#include "draw.h"
#include "geometry.h"
#include "process.h"
#include "proctable.h"
#include "resources.h"
#include "scroll.h"
