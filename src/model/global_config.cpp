/*
 * Gives the one process-wide GlobalConfig, built on the first call.
 */
#include "model/settings_records.h"

GlobalConfig& globalConfig()
{
    static GlobalConfig config;
    return config;
}
