#include "extensions/vorn_service.h"
