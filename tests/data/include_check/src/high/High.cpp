#include "high/High.h"
#include "low/Low.h"
#include "side/Side.h"
