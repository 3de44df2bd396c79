/*
 * Gives the host interface its virtual destructor in the configuration library.
 */
#include "config/script/scriptenvironment.h"

ScriptEnvironment::~ScriptEnvironment() = default;
