/*
 * Lets each side join with Start, charging coins in pay mode, and moves on when both sides are in
 * or the menu timer expires. Init lays out a frame and a message per player and slides them in;
 * MenuStart joins through TryJoin and cuts the timer to a short wait for the other side. The
 * expiry arrives in HandleScreenMessage, which tries player 1 if nobody joined. Both ways forward
 * go through LeaveForNextScreen, whose transition message then changes the screen.
 */
#include "core/global.h"
#include "menus/ScreenEz2SelectPlayer.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "sound/GameSoundManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenEz2SelectPlayer );

static const char *const GROUP = "ScreenEz2SelectPlayer";
static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;
static const ScreenMessage SM_GoToPrevScreen = SM_ToPrevScreen;

ScreenEz2SelectPlayer::ScreenEz2SelectPlayer( const CStdString &sName ):
	ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenEz2SelectPlayer::ScreenEz2SelectPlayer()" );
	// MenuStart ignores a side that is already joined, so the flags are cleared for every side to
	// join anew.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		GAMESTATE->m_bSideIsJoined[p] = false;
}

ScreenEz2SelectPlayer::~ScreenEz2SelectPlayer()
{
	LOG->Trace( "ScreenEz2SelectPlayer::~ScreenEz2SelectPlayer()" );
}

void ScreenEz2SelectPlayer::Init()
{
	ScreenWithMenuElements::Init();
	const bool bFold = THEME->GetMetricB( GROUP, "FoldOnJoin" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		Sprite &frame = m_sprJoinFrame[p], &message = m_sprJoinMessage[p];
		frame.Load( THEME->GetPathG( CStdString( GROUP ) + " join frame 1x2" ) );
		frame.EnableAnimation( false );
		frame.SetState( p );
		frame.SetXY( THEME->GetMetricF( GROUP, ssprintf( "JoinFrameP%dX", p + 1 ) ), THEME->GetMetricF( GROUP, ssprintf( "JoinFrameP%dY", p + 1 ) ) );
		AddChild( &frame );

		message.Load( THEME->GetPathG( CStdString( GROUP ) + " join message 2x2" ) );
		message.EnableAnimation( false );
		// The message sheet holds the invitations in states 0 and 1 and the joined pictures two
		// further on: player index 1 goes from state 1 to 3.
		message.SetState( p );
		message.SetXY( THEME->GetMetricF( GROUP, ssprintf( "JoinMessageP%dX", p + 1 ) ), THEME->GetMetricF( GROUP, ssprintf( "JoinMessageP%dY", p + 1 ) ) );
		AddChild( &message );

		if( THEME->GetMetricB( GROUP, "BounceJoinMessage" ) )
			message.SetEffectBounce( 0.5f, RageVector3( 0, 10, 0 ) );
		if( GAMESTATE->m_bSideIsJoined[p] )
		{
			message.SetState( p + 2 );
			if( bFold )
			{
				frame.SetZoomY( 0 );
				message.SetZoomY( 0 );
			}
		}
	}

	if( SOUND )
	{
		SOUND->PlayOnceFromAnnouncer( "select player intro" );
		const CStdString sMusic = THEME->GetPathS( "ScreenSelectPlayer music", true );
		if( !sMusic.empty() )
			SOUND->PlayMusic( sMusic );
	}

	// In from half a screen outward, with a bounce at the end.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		for( Sprite *pSprite: { &m_sprJoinFrame[p], &m_sprJoinMessage[p] } )
		{
			// The resting place has to be read before the sprite is moved outward, because the
			// tween must end there.
			const float fX = pSprite->GetX();
			pSprite->SetX( fX + ( p == PLAYER_1 ? -1 : 1 ) * ScreenDimensions::GetScreenWidth() / 2 );
			pSprite->BeginTweening( 0.5f, TWEEN_BOUNCE_END );
			pSprite->SetX( fX );
		}
}

void ScreenEz2SelectPlayer::TweenOffScreen()
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		for( Sprite *pSprite: { &m_sprJoinFrame[p], &m_sprJoinMessage[p] } )
		{
			// Tweens queue up, so one still running from the entry is stopped before the exit
			// begins. A full screen width then carries the sprite out of view.
			pSprite->StopTweening();
			const float fX = pSprite->GetX();
			pSprite->BeginTweening( 0.5f, TWEEN_DECELERATE );
			pSprite->SetX( fX + ( p == PLAYER_1 ? -1 : 1 ) * ScreenDimensions::GetScreenWidth() );
		}
}

void ScreenEz2SelectPlayer::LeaveForNextScreen()
{
	TweenOffScreen();
	StartTransitioning( SM_GoToNextScreen );
}

// Returns whether the side was joined. In pay mode the price is taken first: with 3 coins and 2
// needed, 1 is left. With too few coins nothing changes except that the invalid sound plays. In
// other modes joining costs nothing here.
bool ScreenEz2SelectPlayer::TryJoin( PlayerNumber pn )
{
	// Joining follows the framework's rule: nobody joins on credit.
	if( GAMESTATE->GetCoinMode() == PrefsManager::COIN_MODE_PAY )
	{
		const int iNeeded = GAMESTATE->GetCoinsNeededToJoin();
		if( GAMESTATE->m_iCoins < iNeeded )
		{
			SCREENMAN->PlayInvalidSound();
			return false;
		}
		GAMESTATE->m_iCoins -= iNeeded;
	}
	GAMESTATE->JoinPlayer( pn );
	SCREENMAN->RefreshCreditText();
	return true;
}

void ScreenEz2SelectPlayer::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	LOG->Trace( "ScreenEz2SelectPlayer::Input()" );
	// Once the screen is leaving, a late Start must not join a side or take coins.
	if( IsTransitioning() )
		return;
	Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenEz2SelectPlayer::MenuStart( PlayerNumber pn )
{
	// The range check guards the arrays indexed by pn, and the joined check keeps a side from
	// paying twice.
	if( pn < 0 || pn >= NUM_PLAYERS || GAMESTATE->m_bSideIsJoined[pn] || IsTransitioning() )
		return;
	if( !TryJoin( pn ) )
		return;
	SCREENMAN->PlayStartSound();
	m_sprJoinMessage[pn].SetState( pn + 2 );
	if( THEME->GetMetricB( GROUP, "FoldOnJoin" ) )
		for( Sprite *pSprite: { &m_sprJoinFrame[pn], &m_sprJoinMessage[pn] } )
		{
			pSprite->StopTweening();
			pSprite->BeginTweening( 0.25f );
			pSprite->SetZoomY( 0 );
		}

	if( GAMESTATE->GetNumSidesJoined() == NUM_PLAYERS )
	{
		LeaveForNextScreen();
		return;
	}
	// One side is in and the other is not: the timer restarts with one second, and its expiry
	// moves on with whoever has joined.
	if( MenuElementSeams::Timer *pTimer = GetMenuTimer() )
	{
		pTimer->SetSeconds( 1 );
		pTimer->Start();
		pTimer->EnableStealth( THEME->GetMetricB( GROUP, "SilentWait" ) );
	}
}

void ScreenEz2SelectPlayer::MenuBack( PlayerNumber pn )
{
	if( SOUND )
		SOUND->StopMusic();
	Cancel( SM_GoToPrevScreen );
}

void ScreenEz2SelectPlayer::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_MenuTimerExpired )
	{
		// The last join may already have begun the transition; an expiry after that must not begin
		// another.
		if( IsTransitioning() )
			return;
		// Nobody joined: player 1 plays if it can pay, else the screen backs out.
		if( GAMESTATE->GetNumSidesJoined() == 0 && !TryJoin( PLAYER_1 ) )
		{
			HandleScreenMessage( SM_GoToPrevScreen );
			return;
		}
		// At least one side is joined at this point, either earlier or by the attempt above.
		LeaveForNextScreen();
	}
	else if( sm == SM_GoToNextScreen )
		SCREENMAN->SetNewScreen( THEME->GetMetric( GROUP, "NextScreen" ) );
	else if( sm == SM_GoToPrevScreen )
	{
		if( SOUND )
			SOUND->StopMusic();
		SCREENMAN->SetNewScreen( THEME->GetMetric( GROUP, "PrevScreen" ) );
	}
	else
		ScreenWithMenuElements::HandleScreenMessage( sm );
}
