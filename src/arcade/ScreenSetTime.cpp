/*
 * Shows the date and time in six rows and lets the menu buttons change them. No edited time is
 * stored: Update, ChangeValue and MenuStart each add the offset to the current clock through
 * EditedTime. ChangeValue recomputes that offset and ChangeSelection moves the highlight.
 * MenuStart steps down the rows and, on the last one, hands the edited time to HOOKS; the screen
 * goes on to the next one only if that succeeds.
 */
#include "core/global.h"
#include "arcade/ScreenSetTime.h"
#include "arcade/ArcadeScreenMusic.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "core/WallClock.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "input/InputMapper.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenSetTime );

static const char *const g_szSelectionNames[NUM_SET_TIME_SELECTIONS] = { "Year", "Month", "Day", "Hour", "Minute", "Second" };

CStdString SetTimeSelectionToString( int x )
{
	ASSERT( x < NUM_SET_TIME_SELECTIONS );
	return g_szSelectionNames[x];
}

ScreenSetTime::ScreenSetTime( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenSetTime::ScreenSetTime()" );
}

void ScreenSetTime::Init()
{
	ScreenWithMenuElements::Init();

	// Either control panel may set the clock.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		GAMESTATE->m_bSideIsJoined[p] = true;

	// Rows are 40 apart, so Year sits at y 140 and Second at 340, with the title at x 240 and its
	// value at x 400.
	for( int i = 0; i < NUM_SET_TIME_SELECTIONS; ++i )
	{
		BitmapText &title = m_textTitle[i], &value = m_textValue[i];
		title.LoadFromFont( THEME->GetPathF( "Common title" ) );
		title.SetText( SetTimeSelectionToString( i ) );
		title.SetXY( 240, 140 + 40.0f * i );
		value.LoadFromFont( THEME->GetPathF( "Common normal" ) );
		value.SetXY( 400, 140 + 40.0f * i );
		for( BitmapText *p: { &title, &value } )
		{
			// The colour set before BeginTweening is the start and the one after it is the target,
			// so the text fades in over 0.3 seconds.
			p->SetDiffuse( RageColor( 1, 1, 1, 0 ) );
			p->BeginTweening( 0.3f );
			p->SetDiffuse( RageColor( 1, 1, 1, 1 ) );
			AddChild( p );
		}
	}
	m_iTimeOffset = 0;
	m_Selection = SET_TIME_YEAR;
	// A step of 0 gets past the early return in ChangeSelection, which starts the highlight on
	// Year without playing a sound.
	ChangeSelection( 0 );
	PlayScreenMusic( m_sName );
	SortByDrawOrder();
}

// Returns local time. The caller passes the clock reading in, so that ChangeValue can take its new
// offset from the same instant it edited.
tm ScreenSetTime::EditedTime( int64_t iNow ) const
{
	const time_t t = (time_t) ( iNow + m_iTimeOffset );
	tm out;
	localtime_r( &t, &out );
	return out;
}

void ScreenSetTime::Update( float fDeltaTime )
{
	Screen::Update( fDeltaTime );

	const tm now = EditedTime( WallClock::Now() );
	// The 12-hour clock has no hour 0: hour 0 shows as "12 am", 12 as "12 pm" and 13 as "1 pm".
	const int iHour12 = now.tm_hour % 12 == 0 ? 12 : now.tm_hour % 12;
	m_textValue[SET_TIME_YEAR].SetText( ssprintf( "%02d", now.tm_year + 1900 ) );
	m_textValue[SET_TIME_MONTH].SetText( ssprintf( "%02d", now.tm_mon + 1 ) );
	m_textValue[SET_TIME_DAY].SetText( ssprintf( "%02d", now.tm_mday ) );
	m_textValue[SET_TIME_HOUR].SetText( ssprintf( "%d %s", iHour12, now.tm_hour < 12 ? "am" : "pm" ) );
	m_textValue[SET_TIME_MINUTE].SetText( ssprintf( "%02d", now.tm_min ) );
	m_textValue[SET_TIME_SECOND].SetText( ssprintf( "%02d", now.tm_sec ) );
}

// Only first presses and slow repeats get through, so a held button keeps stepping at the slow
// rate and a release does nothing.
void ScreenSetTime::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( IsTransitioning() )
		return;
	if( type != IET_FIRST_PRESS && type != IET_SLOW_REPEAT )
		return;
	ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

// Adds iDelta to one field and lets mktime carry any overflow into the others. December plus one
// month becomes January of the next year, and 31 January plus one month becomes 2 or 3 March,
// since February has no 31st.
void ScreenSetTime::ChangeValue( int iDelta )
{
	const int64_t iNow = WallClock::Now();
	tm t = EditedTime( iNow );
	switch( m_Selection )
	{
	case SET_TIME_YEAR: t.tm_year += iDelta; break;
	case SET_TIME_MONTH: t.tm_mon += iDelta; break;
	case SET_TIME_DAY: t.tm_mday += iDelta; break;
	case SET_TIME_HOUR: t.tm_hour += iDelta; break;
	case SET_TIME_MINUTE: t.tm_min += iDelta; break;
	case SET_TIME_SECOND: t.tm_sec += iDelta; break;
	}
	// The starting time's DST flag would shift the hour when the edit
	// crosses into the other half of the year: let mktime decide.
	t.tm_isdst = -1;
	const time_t iNew = mktime( &t );
	// If mktime can't express the date, the old offset stays; the sound below plays either way.
	if( iNew != (time_t) -1 )
		m_iTimeOffset = (int64_t) iNew - iNow;
	if( SOUND )
		SOUND->PlayOnce( THEME->GetPathS( "ScreenSetTime ChangeValue" ) );
}

void ScreenSetTime::ChangeSelection( int iDelta )
{
	const int iOld = m_Selection;
	const int iNew = clamp( iOld + iDelta, 0, NUM_SET_TIME_SELECTIONS - 1 );
	// At either end a real step stops here, so the highlight keeps running and no sound plays.
	if( iDelta != 0 && iNew == iOld )
		return;
	m_textValue[iOld].StopEffect();
	m_Selection = iNew;
	m_textValue[iNew].SetEffectDiffuseShift( 1, RageColor( 0.3f, 0.3f, 0.3f, 1 ), RageColor( 1, 1, 1, 1 ) );
	if( iDelta != 0 && SOUND )
		SOUND->PlayOnce( THEME->GetPathS( "ScreenSetTime ChangeSelection" ) );
}

void ScreenSetTime::MenuUp( PlayerNumber pn ) { ChangeSelection( -1 ); }
void ScreenSetTime::MenuDown( PlayerNumber pn ) { ChangeSelection( +1 ); }
void ScreenSetTime::MenuSelect( PlayerNumber pn ) { ChangeSelection( -1 ); }
void ScreenSetTime::MenuLeft( PlayerNumber pn ) { ChangeValue( -1 ); }
void ScreenSetTime::MenuRight( PlayerNumber pn ) { ChangeValue( +1 ); }

void ScreenSetTime::MenuStart( PlayerNumber pn )
{
	// Holding Left and Right makes Start step backwards. This is tested first so that it also
	// works on Second, where Start would otherwise write the clock.
	const bool bHoldingLeftAndRight = INPUTMAPPER &&
		INPUTMAPPER->IsBeingPressed( MenuInput( pn, MENU_BUTTON_RIGHT ) ) &&
		INPUTMAPPER->IsBeingPressed( MenuInput( pn, MENU_BUTTON_LEFT ) );
	if( bHoldingLeftAndRight )
	{
		ChangeSelection( -1 );
		return;
	}
	if( m_Selection != SET_TIME_SECOND )
	{
		ChangeSelection( +1 );
		return;
	}

	const tm t = EditedTime( WallClock::Now() );
	CStdString sError = "Couldn't set the system time";
	if( HOOKS == nullptr || !HOOKS->SetTime( t, sError ) )
	{
		// The clock is as it was: say why and keep the edit for another try.
		SCREENMAN->SystemMessage( sError );
		SCREENMAN->PlayInvalidSound();
		return;
	}
	// The system clock now contains the edit, so keeping the offset would add it a second time
	// while the screen fades out.
	m_iTimeOffset = 0;
	for( int i = 0; i < NUM_SET_TIME_SELECTIONS; ++i )
		for( BitmapText *p: { &m_textTitle[i], &m_textValue[i] } )
		{
			p->BeginTweening( 0.3f );
			p->SetDiffuse( RageColor( 1, 1, 1, 0 ) );
		}
	if( SOUND )
		SOUND->PlayOnce( THEME->GetPathS( "Common start" ) );
	StartTransitioning( SM_ToNextScreen );
}

// Leaves without calling SetTime, so the edit is dropped.
void ScreenSetTime::MenuBack( PlayerNumber pn )
{
	StartTransitioning( SM_ToPrevScreen );
}
