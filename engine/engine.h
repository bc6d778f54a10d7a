// The process engine: everything a program of processes needs.
#pragma once

#include "core.h"
#include "draw.h"
#include "gedit.h"
#include "geometry.h"
#include "input.h"
#include "loop.h"
#include "palette.h"
#include "process.h"
#include "proctable.h"
#include "query.h"
#include "region.h"
#include "resources.h"
#include "scroll.h"
#include "video.h"
