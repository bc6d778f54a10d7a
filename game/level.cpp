#include "level.h"

nivel1::nivel1() {
    process_enter(this, "nivel1");
}

void nivel1::body() {
    BODY_BEGIN;
    priority = 9;
    for (;;) FRAME;
    BODY_END;
}
