#ifndef RENDERER_REGISTRATION_H
#define RENDERER_REGISTRATION_H

// The renderers the preference "VideoRenderers" may name.  Each registers a
// creator when the program starts; "null" is always there, the window code
// adds its own.

#include "core/global.h"
#include "display/VideoModeParams.h"

class RageDisplay;

// A started renderer, or null with the reason in sError.
typedef RageDisplay *(*CreateRendererFn)( const VideoModeParams &p, CStdString &sError );

struct RendererRegistration
{
	// szHeading starts the renderer's part of the collected error text
	// ("Initializing OpenGL...\n").  A name registered twice is an assertion
	// failure.
	RendererRegistration( const char *szName, const char *szHeading, CreateRendererFn pfn );
};

// Tries the comma-separated names in order (ignoring case) and returns the
// first renderer that starts; null when none does, with every failure in
// sErrors.  An unknown name is skipped with a warning; a list that names no
// known renderer gives way to sDefault, and is a fatal error without one.
RageDisplay *CreateRendererFromList( const CStdString &sRenderers, const VideoModeParams &p, CStdString &sErrors,
	const CStdString &sDefault = CStdString() );

#endif
