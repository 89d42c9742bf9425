/*
 * Stays up while the next screen is prepared, then moves on. Init queues SM_PrepScreen for the end
 * of the opening transition; PrepScreen does the loading and posts SM_GoToNextScreen. Start may
 * bring this forward, while Back cancels to the previous screen.
 */
#include "core/global.h"
#include "menus/ScreenSplash.h"
#include "core/RageTimer.h"
#include "engine/ScreenManager.h"

REGISTER_SCREEN_CLASS( ScreenSplash );

AutoScreenMessage( SM_PrepScreen );
static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;
static const ScreenMessage SM_GoToPrevScreen = SM_ToPrevScreen;

ScreenSplash::ScreenSplash( const CStdString &sName ):
	ScreenWithMenuElements( sName ),
	ALLOW_START_TO_SKIP( sName, "AllowStartToSkip" ),
	NEXT_SCREEN( sName, "NextScreen" ),
	PREV_SCREEN( sName, "PrevScreen" ),
	MINIMUM_LOAD_DELAY_SECONDS( sName, "MinimumLoadDelaySeconds" ),
	PREPARE_SCREEN( sName, "PrepareScreen" )
{
}

void ScreenSplash::Init()
{
	ScreenWithMenuElements::Init();
	PostScreenMessage( SM_PrepScreen, m_In.GetTweenTimeLeft() );
}

void ScreenSplash::PrepScreen()
{
	RageTimer timer;
	if( PREPARE_SCREEN )
		SCREENMAN->PrepareScreen( NEXT_SCREEN );
	// Loading time counts towards the minimum delay: with a delay of 3 seconds, a load of 1.2
	// leaves 1.8 to wait, and one of 5 leaves none.
	PostScreenMessage( SM_GoToNextScreen, std::max( 0.0f, MINIMUM_LOAD_DELAY_SECONDS - timer.Ago() ) );
}

void ScreenSplash::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_PrepScreen )
		PrepScreen();
	else if( sm == SM_BeginFadingOut )
		StartTransitioning( SM_GoToNextScreen );
	else if( sm == SM_GoToNextScreen )
	{
		if( SCREENMAN->IsStackedScreen( this ) )
			SCREENMAN->PopTopScreen( SM_None );
		else
			SCREENMAN->SetNewScreen( NEXT_SCREEN );
	}
	else if( sm == SM_GoToPrevScreen )
	{
		SCREENMAN->DeletePreparedScreens();
		SCREENMAN->SetNewScreen( PREV_SCREEN );
	}
	// Every other message, the menu timer's too, is ignored.
}

void ScreenSplash::MenuStart( PlayerNumber pn )
{
	if( IsTransitioning() || !ALLOW_START_TO_SKIP )
		return;
	// Without this, a message still queued by Init would run PrepScreen a second time.
	ClearMessageQueue( SM_PrepScreen );
	PrepScreen();
}

void ScreenSplash::MenuBack( PlayerNumber pn )
{
	if( IsTransitioning() )
		return;
	Cancel( SM_GoToPrevScreen );
}
