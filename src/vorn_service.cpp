#include "vorn_service.h"
