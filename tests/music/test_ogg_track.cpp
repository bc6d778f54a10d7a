#include "ogg_track.h"
