// The process engine: everything a program of processes needs.
#pragma once

#include "core.h"
#include "draw.h"
#include "fpg.h"
#include "geometry.h"
#include "input.h"
#include "loop.h"
#include "palette.h"
#include "process.h"
#include "proctable.h"
#include "region.h"
#include "resources.h"
#include "scroll.h"
#include "sound.h"
#include "text.h"
#include "video.h"
