// The Ogg Vorbis music players.
#pragma once

#include "ogg_feed.h"
#include "ogg_track.h"
