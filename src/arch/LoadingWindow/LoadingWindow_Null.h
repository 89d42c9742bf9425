#ifndef LOADING_WINDOW_NULL_H
#define LOADING_WINDOW_NULL_H

// No window: every call is accepted and nothing is shown.

#include "arch/LoadingWindow/LoadingWindow.h"

class LoadingWindow_Null: public LoadingWindow
{
public:
	void Paint() override {}
	void SetText( const CStdString & ) override {}
	void SetIcon( const RageSurface * ) override {}
};

#endif
