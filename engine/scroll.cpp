#include "scroll.h"

#include <stddef.h>

CSCROLL scrolls[MAX_SCROLLS];
CSCROLL* (*scroll_lookup_hook)(CPROCESS* p, int region) = NULL;

void scroll_forget_camera(CPROCESS* p) {
    for (int i = 0; i < MAX_SCROLLS; i++)
        if (scrolls[i].camera == p) scrolls[i].camera = NULL;
}
