/*
 * Sets the run's defaults, unpaced and fault-free.
 */
#include "partner/options.h"

// Values must follow PartnerOptions' field order.
PartnerOptions partnerOptions = {nullptr, nullptr, 57600, 0, 0, 0, 0, 0, 0,
                                 0,       {},      {},    0, 0, 0, 0, 0};
