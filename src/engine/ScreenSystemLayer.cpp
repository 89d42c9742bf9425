/*
 * Draws the status layer that stays above the running screen and decides what each of its texts
 * says. Init adds the member actors as children, then ReloadCreditsText creates the message frame,
 * loads the themed fonts and sorts the children. From then on named messages drive the credits,
 * system message and overlay, while Update drives whatever can change from frame to frame. Credits
 * facts, clock and frame rate are read through function pointers shared by all instances, so the
 * decisions can run without the engine's managers.
 */
#include "core/global.h"
#include "engine/ScreenSystemLayer.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/BuildInfo.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "input/MemoryCardManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenSystemLayer );

namespace
{
// The default clock and frame rate. A rate of 0 stands for "no display yet", which
// UpdateTimestampAndSkips checks before it divides.
float EngineSeconds() { return RageTimer::GetSecondsSinceStart(); }
int EngineFPS() { return DISPLAY ? DISPLAY->GetFPS() : 0; }

// These are never null, because the setters turn a null argument back into the engine default.
// Callers therefore call through them without a check.
ScreenSystemLayer::GetCreditsFactsFn g_pfnCreditsFacts = &ScreenSystemLayer::GetEngineCreditsFacts;
ScreenSystemLayer::ClockFn g_pfnClock = &EngineSeconds;
ScreenSystemLayer::FrameRateFn g_pfnFPS = &EngineFPS;

// Indexed by the skip class less one, so the order must follow the thresholds in
// UpdateTimestampAndSkips: blue for the mildest skip, then yellow, then red.
const RageColor g_SkipColors[] = {
	RageColor( 0.2f, 0.2f, 1, 1 ),
	RageColor( 1, 1, 0, 1 ),
	RageColor( 1, 0.2f, 0.2f, 1 ),
};

// The preference is read on each call rather than cached, so the skip check follows a change on
// the next frame. A missing preferences manager counts as off.
bool Timestamping() { return PREFSMAN && PREFSMAN->m_bTimestamping.Get(); }
bool LogSkips() { return PREFSMAN && PREFSMAN->m_bLogSkips.Get(); }
}

void ScreenSystemLayer::SetCreditsFactsFn( GetCreditsFactsFn pfn )
{
	g_pfnCreditsFacts = pfn ? pfn : &GetEngineCreditsFacts;
}

void ScreenSystemLayer::SetClock( ClockFn pfnSeconds, FrameRateFn pfnFPS )
{
	g_pfnClock = pfnSeconds ? pfnSeconds : &EngineSeconds;
	g_pfnFPS = pfnFPS ? pfnFPS : &EngineFPS;
}

float ScreenSystemLayer::GetClockSeconds()
{
	return g_pfnClock();
}

// Fills in only what the existing managers can tell. Fields of an absent manager keep the value
// they came with, so the caller should pass a freshly constructed CreditsFacts. The player number
// indexes an array here and must be a real player, which GetCreditsMessage checks beforehand.
void ScreenSystemLayer::GetEngineCreditsFacts( PlayerNumber pn, CreditsFacts &f )
{
	if( SCREENMAN )
		if( Screen *pTop = SCREENMAN->GetTopScreen() )
			f.bTopIsSystemMenu = pTop->GetScreenType() == SCREEN_TYPE_SYSTEM_MENU;
	if( PREFSMAN )
		f.iCoinsPerCredit = PREFSMAN->m_iCoinsPerCredit.Get();
	// The mode reported by the game state wins. The raw preference is used only when there is no
	// game state.
	if( GAMESTATE )
	{
		f.bPlayersCanJoin = GAMESTATE->PlayersCanJoin();
		f.bPlayerEnabled = GAMESTATE->IsPlayerEnabled( pn );
		f.bSideJoined = GAMESTATE->m_bSideIsJoined[pn];
		f.iCoinMode = GAMESTATE->GetCoinMode();
		f.iCoins = GAMESTATE->m_iCoins;
	}
	else if( PREFSMAN )
		f.iCoinMode = PREFSMAN->m_CoinMode.Get();
	if( MEMCARDMAN )
	{
		f.bCardsLocked = MEMCARDMAN->GetCardsLocked();
		f.iCardState = MEMCARDMAN->GetCardState( pn );
		f.sCardError = MEMCARDMAN->GetCardError( pn );
		f.bCardNameAvailable = MEMCARDMAN->HasProfileName( pn );
		f.sCardName = MEMCARDMAN->GetCardProfileName( pn );
	}
	if( PROFILEMAN )
	{
		f.bLastLoadTamperedOrCorrupt = PROFILEMAN->LastLoadWasTamperedOrCorrupt( pn );
		f.bLastLoadFromLastGood = PROFILEMAN->LastLoadWasFromLastGood( pn );
		f.bPersistentProfile = PROFILEMAN->IsPersistentProfile( pn );
		// Without a profile object the name stays empty, and GetCreditsMessage has to cope with
		// that.
		if( const Profile *p = PROFILEMAN->GetProfile( pn ) )
			f.sProfileName = p->GetDisplayNameOrHighScoreName();
	}
}

CStdString ScreenSystemLayer::FormatBuild( const CStdString &sDate, unsigned long iNumber )
{
	// The number is padded to at least three digits and never cut: 7 gives "007", 1234 stays
	// "1234".
	return ssprintf( "build %s-%03lu", sDate.c_str(), iNumber );
}

ScreenSystemLayer::ScreenSystemLayer( const CStdString &sName ): Screen( sName )
{
	CREDITS_PRESS_START.Load( sName, "CreditsPressStart" );
	CREDITS_INSERT_CARD.Load( sName, "CreditsInsertCard" );
	CREDITS_CARD_TOO_LATE.Load( sName, "CreditsCardTooLate" );
	CREDITS_CARD_NO_NAME.Load( sName, "CreditsCardNoName" );
	CREDITS_CARD_READY.Load( sName, "CreditsCardReady" );
	CREDITS_CARD_CHECKING.Load( sName, "CreditsCardChecking" );
	CREDITS_CARD_REMOVED.Load( sName, "CreditsCardRemoved" );
	CREDITS_FREE_PLAY.Load( sName, "CreditsFreePlay" );
	CREDITS_CREDITS.Load( sName, "CreditsCredits" );
	CREDITS_NOT_PRESENT.Load( sName, "CreditsNotPresent" );
	CREDITS_LOAD_FAILED.Load( sName, "CreditsLoadFailed" );
	CREDITS_LOADED_FROM_LAST_GOOD_APPEND.Load( sName, "CreditsLoadedFromLastGoodAppend" );
	CREDITS_JOIN_ONLY.Load( sName, "CreditsJoinOnly" );

	// These names must match the strings compared in HandleMessage. A name present in only one of
	// the two places is ignored without any error.
	for( const char *sz: { "RefreshCreditText", "SystemMessage", "SystemMessageNoAnimate", "OverlayMessage",
		"HideSystemMessage", "HideOverlayMessage" } )
		SubscribeToMessage( sz );
}

// Most children are members of this object, so they are unlinked before their own destructors run.
// The message frame is the one actor here that lives on the heap and has to be deleted by hand.
ScreenSystemLayer::~ScreenSystemLayer()
{
	RemoveAllChildren();
	delete m_pMessageFrame;
}

void ScreenSystemLayer::Init()
{
	Screen::Init();

	// These actors get their fonts and positions later, in ReloadCreditsText at the end of Init.
	AddChild( &m_textMessage );
	AddChild( &m_textStats );
	AddChild( &m_textTime );
	for( BitmapText &t: m_textCredits )
		AddChild( &t );
	m_iNextSkip = 0;

	// Sized for the five skip lines below: they start at x 320 and at y 60, 76, 92, 108 and 124,
	// which leaves a margin of 8 units at the left and top.
	m_quadSkipBackground.StretchTo( RectF( 312, 52, 480, 140 ) );
	m_quadSkipBackground.SetDiffuse( RageColor( 0, 0, 0, 0.4f ) );
	m_quadSkipBackground.SetVisible( Timestamping() );
	AddChild( &m_quadSkipBackground );

	const CStdString sNormal = THEME->GetPath( EC_FONTS, "Common", "normal" );
	for( int i = 0; i < NUM_SKIP_LINES; ++i )
	{
		BitmapText &t = m_textSkips[i];
		t.LoadFromFont( sNormal );
		t.SetXY( 320, 60.0f + 16 * i );
		t.SetHorizAlign( align_left );
		t.SetVertAlign( align_top );
		t.SetZoom( 0.5f );
		// Lines start fully transparent; AddTimestampLine fades one in when there is something to
		// report.
		t.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
		t.SetShadowLength( 0 );
		AddChild( &t );
	}

	m_textBuild.LoadFromFont( sNormal );
	m_textBuild.SetXY( 8, 10 );
	m_textBuild.SetDrawOrder( 199 );
	m_textBuild.SetHorizAlign( align_left );
	m_textBuild.SetVertAlign( align_top );
	m_textBuild.SetZoom( 0.5f );
	m_textBuild.SetShadowLength( 2 );
	// The text is set once. Update shows or hides it through its alpha alone.
	m_textBuild.SetText( FormatBuild( GetVersionDate(), BuildInfo::GetBuildNumber() ) );
	AddChild( &m_textBuild );

	const float fWidth = ScreenDimensions::GetScreenWidth(), fHeight = ScreenDimensions::GetScreenHeight();
	m_quadOverlay.StretchTo( RectF( 0, 0, fWidth, fHeight ) );
	m_quadOverlay.SetDiffuse( RageColor( 0, 0, 0, 0.5f ) );
	// One below the overlay text's 200, so the dimming lies under the words and over children with
	// a lower order.
	m_quadOverlay.SetDrawOrder( 199 );
	m_quadOverlay.SetVisible( false );
	AddChild( &m_quadOverlay );

	m_textOverlay.LoadFromFont( THEME->GetPathF( "Common normal" ) );
	m_textOverlay.SetXY( fWidth / 2, fHeight / 2 );
	m_textOverlay.SetHorizAlign( align_center );
	m_textOverlay.SetVertAlign( align_middle );
	m_textOverlay.SetShadowLength( 2 );
	m_textOverlay.SetDrawOrder( 200 );
	m_textOverlay.SetVisible( false );
	AddChild( &m_textOverlay );

	// Must come last: it adds the message frame and then sorts, and the sort has to see every
	// child added above.
	ReloadCreditsText();
}

// Loads everything that depends on the theme. It can run more than once, since the old message
// frame is released first and the other actors are members that simply load again.
void ScreenSystemLayer::ReloadCreditsText()
{
	const CStdString sGroup = GetName();
	if( m_pMessageFrame )
	{
		// The frame leaves the child list before it is deleted, otherwise the list would hold a
		// dangling pointer.
		RemoveChild( m_pMessageFrame );
		delete m_pMessageFrame;
	}
	m_pMessageFrame = ScreenElement::Load( EC_GRAPHICS, sGroup, "MessageFrame", "MessageFrame" );
	AddChild( m_pMessageFrame );
	ActorUtil::SetXYAndOnCommand( m_pMessageFrame, sGroup, this );
	// Hidden after the "On" command has run, so the frame stays out of sight until
	// ShowSystemMessage makes it visible.
	m_pMessageFrame->SetVisible( false );

	m_textMessage.LoadFromFont( ScreenElement::FontPath( sGroup, "message" ) );
	// The name comes before SetXYAndOnCommand, which uses it together with the group to find the
	// actor's metrics.
	m_textMessage.SetName( "Message" );
	ActorUtil::SetXYAndOnCommand( &m_textMessage, sGroup, this );
	m_textMessage.SetVisible( false );

	m_textStats.LoadFromFont( ScreenElement::FontPath( sGroup, "stats" ) );
	m_textStats.SetName( "Stats" );
	ActorUtil::SetXYAndOnCommand( &m_textStats, sGroup, this );

	m_textTime.LoadFromFont( ScreenElement::FontPath( sGroup, "time" ) );
	m_textTime.SetName( "Time" );
	m_textTime.SetVisible( Timestamping() );
	ActorUtil::SetXYAndOnCommand( &m_textTime, sGroup, this );

	const CStdString sCreditsFont = THEME->GetPath( EC_FONTS, "ScreenManager", "credits" );
	for( PlayerNumber p = PLAYER_1; p < NUM_PLAYERS; p = (PlayerNumber) ( p + 1 ) )
	{
		BitmapText &t = m_textCredits[p];
		t.LoadFromFont( sCreditsFont );
		// Players count from 0 in the code and from 1 in the theme, so index 0 reads the metrics
		// of "CreditsP1".
		t.SetName( ssprintf( "CreditsP%d", p + 1 ) );
		ActorUtil::SetXYAndOnCommand( &t, sGroup, this );
	}
	// The new frame was appended at the end of the child list, so the drawing order has to be
	// restored.
	SortByDrawOrder();
}

// The message carries no text; the words are fetched from the screen manager at this moment. The
// frame is used without a null check, so Init must have run.
void ScreenSystemLayer::ShowSystemMessage( bool bAnimate )
{
	const CStdString sText = SCREENMAN ? SCREENMAN->GetCurrentSystemMessage() : CStdString();
	m_pMessageFrame->SetVisible( true );
	m_textMessage.SetVisible( true );
	m_textMessage.SetText( sText );
	for( Actor *p: std::initializer_list<Actor *>{ m_pMessageFrame, &m_textMessage } )
	{
		p->PlayCommand( "On" );
		// "Off" is queued behind "On". Finishing the tweens in between makes the message appear at
		// once, and only the "Off" part still plays over time.
		if( !bAnimate )
			p->FinishTweening();
		p->PlayCommand( "Off" );
	}
}

void ScreenSystemLayer::HandleMessage( const CStdString &sMessage )
{
	if( sMessage == "RefreshCreditText" )
	{
		// Credits texts are recomputed here and not in Update, so a change of coins, cards or
		// profiles becomes visible only when this message is sent.
		for( PlayerNumber p = PLAYER_1; p < NUM_PLAYERS; p = (PlayerNumber) ( p + 1 ) )
			m_textCredits[p].SetText( GetCreditsMessage( p ) );
	}
	else if( sMessage == "SystemMessage" )
		ShowSystemMessage( true );
	else if( sMessage == "SystemMessageNoAnimate" )
		ShowSystemMessage( false );
	else if( sMessage == "HideSystemMessage" )
	{
		m_pMessageFrame->SetVisible( false );
		m_textMessage.SetVisible( false );
	}
	else if( sMessage == "OverlayMessage" )
	{
		m_quadOverlay.SetVisible( true );
		m_textOverlay.SetText( SCREENMAN ? SCREENMAN->GetCurrentOverlayMessage() : CStdString() );
		m_textOverlay.SetVisible( true );
	}
	else if( sMessage == "HideOverlayMessage" )
	{
		m_quadOverlay.SetVisible( false );
		m_textOverlay.SetVisible( false );
	}
	// Reached for every message, handled above or not, so the base class can react to it as well.
	Screen::HandleMessage( sMessage );
}

// Works in two stages: first it decides whether the player sees coins or card and profile state,
// then it picks the string. It changes nothing in the layer, so the result depends on the facts
// and the theme alone.
CStdString ScreenSystemLayer::GetCreditsMessage( PlayerNumber pn ) const
{
	if( pn != PLAYER_1 && pn != PLAYER_2 )
		return CStdString();
	CreditsFacts f;
	g_pfnCreditsFacts( pn, f );

	if( CREDITS_JOIN_ONLY.GetValue() && !f.bPlayersCanJoin )
		return CStdString();

	// A system menu shows coins to both sides. Elsewhere a side that takes part shows its card or
	// profile instead, and the test for taking part changes from "joined" to "enabled" once the
	// cards are locked.
	bool bShowCoins;
	if( f.bTopIsSystemMenu )
		bShowCoins = true;
	else if( f.bCardsLocked )
		bShowCoins = !f.bPlayerEnabled;
	else
		bShowCoins = !f.bSideJoined;

	if( bShowCoins )
	{
		switch( f.iCoinMode )
		{
		case PrefsManager::COIN_MODE_PAY:
		{
			// A credit can't cost nothing: the preference has no range check.
			const int iPerCredit = std::max( 1, f.iCoinsPerCredit );
			// With 7 coins at 3 per credit the text ends in "  2  1/3". With 2 coins no full
			// credit exists, so just "  2/3" is appended. At 1 coin per credit there is no
			// fraction, and the count is shown even when it is 0.
			const int iCredits = f.iCoins / iPerCredit, iRemainder = f.iCoins % iPerCredit;
			CStdString s = CREDITS_CREDITS.GetValue();
			if( iCredits > 0 || iPerCredit == 1 )
				s += ssprintf( "  %d", iCredits );
			if( iPerCredit > 1 )
				s += ssprintf( "  %d/%d", iRemainder, iPerCredit );
			return s;
		}
		case PrefsManager::COIN_MODE_FREE:
			return f.bPlayersCanJoin ? CREDITS_FREE_PLAY.GetValue() : CREDITS_NOT_PRESENT.GetValue();
		default:
			// Home, and any other number the preferences file may hold.
			return f.bPlayersCanJoin ? CREDITS_PRESS_START.GetValue() : CREDITS_NOT_PRESENT.GetValue();
		}
	}

	const CStdString sName = f.sProfileName;
	switch( f.iCardState )
	{
	case MEMORY_CARD_STATE_READY:
		// Damaged data counts as a failure only if no last good copy could be loaded. With such a
		// copy the profile name is shown below, with a suffix.
		if( f.bLastLoadTamperedOrCorrupt && !f.bLastLoadFromLastGood )
			return CREDITS_LOAD_FAILED;
		if( f.bPersistentProfile )
		{
			CStdString s = sName.empty() ? CREDITS_CARD_NO_NAME.GetValue() : sName;
			if( f.bLastLoadFromLastGood )
				s += CREDITS_LOADED_FROM_LAST_GOOD_APPEND.GetValue();
			return s;
		}
		// No persistent profile is loaded yet, so the name read from the card stands in. Until
		// that name is available the card is just reported as ready.
		if( !f.bCardNameAvailable )
			return CREDITS_CARD_READY;
		return f.sCardName.empty() ? CREDITS_CARD_NO_NAME.GetValue() : f.sCardName;
	case MEMORY_CARD_STATE_CHECKING:
		return CREDITS_CARD_CHECKING;
	case MEMORY_CARD_STATE_LATE:
		return CREDITS_CARD_TOO_LATE;
	case MEMORY_CARD_STATE_ERROR:
		// The metric name is built from the error text, so the theme needs one "CreditsCard..."
		// entry for each error the card manager can report.
		return THEME->GetMetric( GetName(), "CreditsCard" + f.sCardError );
	case MEMORY_CARD_STATE_REMOVED:
		return CREDITS_CARD_REMOVED;
	case MEMORY_CARD_STATE_NONE:
		// The last good copy is tested before the damage flag. If both are set, the player sees
		// the name with the suffix and not the failure text.
		if( f.bLastLoadFromLastGood )
			return sName + CREDITS_LOADED_FROM_LAST_GOOD_APPEND.GetValue();
		if( f.bLastLoadTamperedOrCorrupt )
			return CREDITS_LOAD_FAILED;
		if( f.bPersistentProfile )
			return sName;
		return f.bPlayersCanJoin ? CREDITS_INSERT_CARD.GetValue() : CStdString();
	default:
		// No value is returned after this point, so a new card state needs its own case above.
		FAIL_M( ssprintf( "%i", f.iCardState ) );
	}
}

void ScreenSystemLayer::Update( float fDeltaTime )
{
	Screen::Update( fDeltaTime );

	// The statistics are hidden by zero alpha, and their text is fetched only while they are
	// shown.
	if( PREFSMAN && PREFSMAN->m_bShowStats.Get() )
	{
		m_textStats.SetDiffuse( RageColor( 1, 1, 1, 0.7f ) );
		if( DISPLAY )
			m_textStats.SetText( DISPLAY->GetStats() );
	}
	else
		m_textStats.SetDiffuse( RageColor( 1, 1, 1, 0 ) );

	const bool bBuild = PREFSMAN && PREFSMAN->m_bShowBuildNumber.Get();
	m_textBuild.SetDiffuse( RageColor( 1, 1, 1, bBuild ? 0.7f : 0 ) );

	UpdateTimestampAndSkips();

	if( Timestamping() )
		m_textTime.SetText( SecondsToMMSSMsMs( g_pfnClock() ) );
}

// Compares the time since the previous call with the length of a frame at the current rate, and
// reports frames that took clearly longer. It must be called once per frame, or the measured time
// means nothing.
void ScreenSystemLayer::UpdateTimestampAndSkips()
{
	if( !Timestamping() && !LogSkips() )
		return;

	const float fNow = g_pfnClock();
	// The field starts at -1, so the first call measures 0 and reports no skip.
	const float fFrameTime = m_fLastSkipCheck < 0 ? 0 : fNow - m_fLastSkipCheck;
	// Stored before the return below, so a spell without a known frame rate is not counted as one
	// long frame later.
	m_fLastSkipCheck = fNow;

	const int iFPS = g_pfnFPS();
	if( iFPS == 0 )
		return;
	const float fExpected = 1.0f / iFPS;

	// At 60 frames per second the limits are about 33, 67 and 100 ms. A frame of 50 ms passes the
	// first one only, which makes class 1, and it is reported as "50ms (3)", three times the
	// expected length.
	const float fThresholds[] = { 2 * fExpected, 4 * fExpected, 0.1f };
	int iClass = 0;
	while( iClass < 3 && fFrameTime > fThresholds[iClass] )
		++iClass;
	if( iClass == 0 )
		return;

	const float fMs = fFrameTime * 1000, fRatio = fFrameTime / fExpected;
	if( Timestamping() )
		AddTimestampLine( ssprintf( "%s: %.0fms (%.0f)", SecondsToMMSSMsMs( fNow ).c_str(), fMs, fRatio ), g_SkipColors[iClass - 1] );
	if( LogSkips() && LOG )
		LOG->Trace( "Frame skip: %.0fms (%.0f)", fMs, fRatio );
}

// Uses the lines as a ring: each call overwrites the oldest one, and after index 4 the next is 0
// again.
void ScreenSystemLayer::AddTimestampLine( const CStdString &sText, const RageColor &color )
{
	BitmapText &t = m_textSkips[m_iNextSkip];
	t.SetText( sText );
	// A reused line may still be fading from its last use. Its queue is dropped so that the new
	// text starts at full white.
	t.StopTweening();
	t.SetDiffuse( RageColor( 1, 1, 1, 1 ) );
	t.BeginTweening( 0.2f );
	t.SetDiffuse( color );
	// A tween without a change holds the colour for 3 seconds before the fade. With both fades a
	// line lasts 3.4 seconds.
	t.BeginTweening( 3.0f );
	t.BeginTweening( 0.2f );
	t.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
	m_iNextSkip = ( m_iNextSkip + 1 ) % NUM_SKIP_LINES;
}
