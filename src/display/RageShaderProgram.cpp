/*
 * Defines the base's virtual destructor; the base owns nothing to free.
 */
#include "display/RageShaderProgram.h"

RageShaderProgram::~RageShaderProgram() = default;
