/*
 * Declares placeholder actors as CPROCESS subclasses with an empty draw_hook; STUB_CLASS takes the
 * constructor's parameter types after the name, and control is written out because it also needs a
 * destructor.
 */
#pragma once
#include "process.h"
#define STUB_CLASS(name, ...) \
class name : public CPROCESS { public: name(__VA_ARGS__); void body() override; void draw_hook(BITMAP*) override {} };
class control : public CPROCESS { public: control(); ~control(); void body() override; void draw_hook(BITMAP*) override {} };
STUB_CLASS(mal_vaiven, int, int, int, int, int, int, int, int, int)
STUB_CLASS(mal_subebaja, int, int, int, int, int, int, int, int)
STUB_CLASS(mal_salta, int, int, int, int)
STUB_CLASS(mal_salta2, int, int, int, int)
STUB_CLASS(romper, int, int, int, int, int)
STUB_CLASS(romper2, int, int, int, int, int)
STUB_CLASS(corazon, int, int)
STUB_CLASS(rip)
