/*
 * Runs the stage announcement as a chain of posted screen messages. Init queues the prepare
 * message for the moment the overlay's tweens end, its handler prepares the next screen and queues
 * the fade, and the fade queues the screen change. Back breaks the chain by emptying the queue and
 * letting the cancel transition send its own message. Both ways out end in HandleScreenMessage,
 * where the new screen is set.
 */
#include "core/global.h"
#include "menus/ScreenStage.h"
#include "actors/ActorUtil.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "input/LightsManager.h"
#include "songs/Song.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenStage );

// The same number as the splash screen's: both register it by name.
AutoScreenMessage( SM_PrepScreen );
static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;
static const ScreenMessage SM_GoToPrevScreen = SM_ToPrevScreen;

ScreenStage::ScreenStage( const CStdString &sName ):
	Screen( sName )
{
}

void ScreenStage::Init()
{
	Screen::Init();
	m_bAllowBack = THEME->GetMetricB( GetName(), "AllowBack" );
	m_bZeroDeltaOnNextUpdate = false;

	if( SOUND )
		SOUND->StopMusic();
	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_STAGE );

	m_pOverlay.reset( ScreenElement::Load( EC_BGANIMATIONS, GetName(), "overlay", "Overlay" ) );
	ActorUtil::RunOnCommand( *m_pOverlay, GetName(), this );
	AddChild( m_pOverlay.get() );

	ScreenElement::LoadTransitions( *this, GetName(), m_In, m_Out, m_Cancel );
	m_In.StartTransitioning();
	for( Transition *p: { &m_In, &m_Out, &m_Cancel } )
		p->SetDrawOrder( 110 );

	// Must follow the overlay's On command, whose tweens make up the time asked for here.
	PostScreenMessage( SM_PrepScreen, m_pOverlay->GetTweenTimeLeft() );

	m_SongTitle.SetName( "SongTitle" );
	m_SongTitle.LoadFromFont( THEME->GetPathF( GetName() + " Title" ) );
	AddChild( &m_SongTitle );
	m_Artist.SetName( "Artist" );
	m_Artist.LoadFromFont( THEME->GetPathF( GetName() + " Artist" ) );
	AddChild( &m_Artist );

	const Song *pSong = GAMESTATE->m_pCurSong;
	m_SongTitle.SetText( pSong ? pSong->GetDisplayMainTitle() : CStdString() );
	m_Artist.SetText( pSong ? pSong->GetDisplayArtist() : CStdString() );
	// A new stage: a flag raised in the last one no longer holds.
	for( bool &b: GAMESTATE->m_bDisqualifiedFlag )
		b = false;

	for( BitmapText *p: { &m_Artist, &m_SongTitle } )
	{
		ActorUtil::SetXYFromMetrics( p, GetName() );
		ActorUtil::RunOnCommand( *p, GetName(), this );
	}

	// The current announcer's folder of that name, as a path of its own.
	if( SOUND )
		SOUND->PlayOnceFromAnnouncer( "stage " + StageToString( GAMESTATE->GetCurrentStage() ) );

	// Comes after the children are added and the transitions have their order of 110, so the sort
	// takes both into account.
	SortByDrawOrder();
}

bool ScreenStage::IsTransitioning() const
{
	return m_In.IsTransitioning() || m_Out.IsTransitioning() || m_Cancel.IsTransitioning();
}

void ScreenStage::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_PrepScreen )
	{
		// The minimum delay counts the time that preparing blocked the frame.
		RageTimer timer;
		SCREENMAN->PrepareScreen( THEME->GetMetric( GetName(), "NextScreen" ) );
		// With a MinimumDelay of 2 and 1.5 s spent preparing, the fade waits 0.5 s. If preparing
		// took 3 s the difference is -1, and the clamp below starts the fade without a wait.
		const float fDelay = THEME->GetMetricF( GetName(), "MinimumDelay" ) - timer.Ago();
		PostScreenMessage( SM_BeginFadingOut, std::max( 0.0f, fDelay ) );
	}
	else if( sm == SM_BeginFadingOut )
	{
		m_Out.StartTransitioning();
		ActorUtil::OffCommand( m_SongTitle, GetName() );
		ActorUtil::OffCommand( m_Artist, GetName() );
		// Asked only after the transition and both Off commands have started, so that the wait can
		// include them.
		PostScreenMessage( SM_GoToNextScreen, GetTweenTimeLeft() );
	}
	else if( sm == SM_GoToNextScreen )
		SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "NextScreen" ) );
	else if( sm == SM_GoToPrevScreen )
	{
		// The next screen may already be prepared when Back is pressed, and it is not the one that
		// follows.
		SCREENMAN->DeletePreparedScreens();
		SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "PrevScreen" ) );
	}
}

void ScreenStage::MenuBack( PlayerNumber pn )
{
	// Ignoring presses during a transition keeps Back from cancelling twice or breaking into a
	// fade-out.
	if( IsTransitioning() || !m_bAllowBack )
		return;
	// A prepare, fade or next-screen message still waiting would otherwise arrive during the
	// cancel and lead on to NextScreen.
	ClearMessageQueue();
	m_Cancel.StartTransitioning( SM_GoToPrevScreen );
	m_bZeroDeltaOnNextUpdate = true;
}

void ScreenStage::Update( float fDeltaTime )
{
	if( m_bZeroDeltaOnNextUpdate )
	{
		m_bZeroDeltaOnNextUpdate = false;
		fDeltaTime = 0;
	}
	Screen::Update( fDeltaTime );
}
