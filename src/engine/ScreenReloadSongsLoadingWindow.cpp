/*
 * Passes each progress text to the text actor, then redraws the screen if the clock allows it.
 */
#include "core/global.h"
#include "engine/ScreenReloadSongsLoadingWindow.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "core/RageTimer.h"

namespace
{
const float REPAINT_SECONDS = 0.05f;
float RealClock() { return RageTimer::GetSecondsSinceStart( true ); }
ScreenReloadSongsLoadingWindow::ClockFn g_pClock = &RealClock;
}

void ScreenReloadSongsLoadingWindow::SetClockFn( ClockFn pfn )
{
	// Null puts the real clock back.
	g_pClock = pfn ? pfn : &RealClock;
}

ScreenReloadSongsLoadingWindow::ScreenReloadSongsLoadingWindow( Actor *pText ):
	m_pText( pText ), m_fLastPaint( g_pClock() )
{
}

void ScreenReloadSongsLoadingWindow::Paint()
{
	const float fNow = g_pClock();
	if( fNow - m_fLastPaint < REPAINT_SECONDS )
		return;
	// Only a real repaint moves this time: calls 0.03 and 0.06 seconds after it skip, then draw.
	m_fLastPaint = fNow;
	if( SCREENMAN )
		SCREENMAN->Draw();
}

void ScreenReloadSongsLoadingWindow::SetText( const CStdString &sText )
{
	if( SCREENHOOKS().SetText )
		SCREENHOOKS().SetText( m_pText, sText );
	Paint();
}
