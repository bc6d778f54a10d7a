#include "actors_stub_tmp.h"
