// The JavaScript of the page's calls (page_calls.h), compiled in once.
#define ASHCOMB_PAGE_CALLS_BODIES
#include "web/page_calls.h"
