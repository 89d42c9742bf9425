#include "core/global.h"
#include "widgets/MenuTimer.h"
#include "actors/ActorUtil.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "sound/GameSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/ThemeManager.h"
#include <cmath>
#include <lua.hpp>

namespace
{
const float TIMER_PAUSE_SECONDS = 99.99f;
const char *const TEXT_NAMES[2] = { "Text1", "Text2" };
const char *const FORMAT_METRICS[2] = { "Text1FormatFunction", "Text2FormatFunction" };

void PlayFromAnnouncer( const CStdString &sFolder )
{
	if( ANNOUNCER && SOUND )
		SOUND->PlayOnceFromDir( ANNOUNCER->GetPathTo( sFolder ) );
}
MenuTimer::PlayAnnouncerFn g_pPlayAnnouncer = &PlayFromAnnouncer;
}

void MenuTimer::SetPlayAnnouncerFn( PlayAnnouncerFn pfn )
{
	g_pPlayAnnouncer = pfn ? pfn : &PlayFromAnnouncer;
}

MenuTimer::MenuTimer():
	WARNING_START( "MenuTimer", "WarningStart" ), WARNING_BEEP_START( "MenuTimer", "WarningBeepStart" ),
	MAX_STALL_SECONDS( "MenuTimer", "MaxStallSeconds" )
{
	m_WarningCommands.Load( "MenuTimer", []( size_t i ) { return ssprintf( "WarningCommand%d", (int) i ); },
		std::max( 0, WARNING_START.GetValue() + 1 ) );
	m_WarningCommands.Read();
	m_fStallSecondsLeft = MAX_STALL_SECONDS;

	for( int i = 0; i < 2; ++i )
	{
		m_text[i].LoadFromFont( THEME->GetPathF( "MenuTimer numbers" ) );
		m_text[i].SetName( TEXT_NAMES[i] );
		ActorUtil::LoadAllCommands( m_text[i], "MenuTimer" );
		ActorUtil::RunOnCommand( m_text[i], "MenuTimer" );
		AddChild( &m_text[i] );

		m_exprFormatText[i].SetFromExpression( THEME->GetMetric( "MenuTimer", FORMAT_METRICS[i] ) );
		// A theme error, met while loading the screen: name the metric
		// rather than stop later on a nil call.
		if( m_exprFormatText[i].GetLuaType() == LUA_TNIL )
			RageFatalError( "MenuTimer::%s evaluates to nil: it must name a function of the seconds", FORMAT_METRICS[i] );
	}
	SetSeconds( TIMER_PAUSE_SECONDS );
	m_soundBeep.Load( THEME->GetPathS( "MenuTimer tick" ) );
}

MenuTimer::~MenuTimer()
{
	for( BitmapText &t: m_text )
		RemoveChild( &t );
}

void MenuTimer::EnableStealth( bool bStealth )
{
	if( bStealth )
		m_soundBeep.Unload();
	else
		m_soundBeep.Load( THEME->GetPathS( "MenuTimer tick" ) );
	for( BitmapText &t: m_text )
		t.SetVisible( !bStealth );
}

void MenuTimer::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	m_iLastWarning = -1;

	if( m_bPaused )
		return;

	// The frame in which a stall ends counts down its whole delta too.
	if( m_fStallSeconds > 0 )
	{
		m_fStallSeconds = std::max( m_fStallSeconds - fDeltaTime, 0.0f );
		if( m_fStallSeconds > 0 )
			return;
	}

	const float fOld = m_fSecondsLeft;
	const float fNew = std::max( fOld - fDeltaTime, 0.0f );
	const float fBefore = m_fBeforeLastStep;
	m_fSecondsLeft = fNew;
	SetText( fNew );

	// A frame that moves no time keeps what the last step landed on.
	if( fOld == fNew )
		return;
	m_fBeforeLastStep = fOld;

	// The time passes below x in this frame when it was above x, or when
	// the last frame counted it down onto exactly x: a frame step that
	// lands on a whole second still warns as it leaves it. A time set
	// exactly on x has not passed it.
	auto PassesBelow = [&]( float x ) { return fNew < x && ( fOld > x || ( fOld == x && fBefore > x ) ); };

	if( PassesBelow( 5.5f ) )
		g_pPlayAnnouncer( "hurry up" );

	// Only the whole second just below the old time: a long frame that
	// skips seconds runs one warning, not a burst of them.
	const int iCrossed = fOld > floorf( fOld ) ? (int) floorf( fOld ) : (int) fOld;
	if( PassesBelow( (float) iCrossed ) )
	{
		if( iCrossed <= WARNING_START && iCrossed >= 0 && (size_t) iCrossed < m_WarningCommands.size() )
		{
			m_iLastWarning = iCrossed;
			for( BitmapText &t: m_text )
				t.RunCommands( m_WarningCommands.GetValue( iCrossed ), this );
		}
		if( iCrossed <= WARNING_BEEP_START && m_soundBeep.IsLoaded() )
			m_soundBeep.Play();
	}

	if( fNew == 0 )
	{
		Stop();
		if( SCREENMAN )
			SCREENMAN->PostMessageToTopScreen( SM_MenuTimerExpired, 0 );
		for( BitmapText &t: m_text )
			t.StopEffect();
	}
}

void MenuTimer::Stall()
{
	// Each call keeps half a second of stall running, paid from the
	// budget by what it adds.
	const float fNewStall = std::min( 0.5f, m_fStallSecondsLeft );
	m_fStallSecondsLeft -= fNewStall - m_fStallSeconds;
	m_fStallSeconds = fNewStall;
}

void MenuTimer::Stop()
{
	// A timer cut short shows 0; one already under a second keeps its
	// last reading.
	if( m_fSecondsLeft >= 1 )
		SetSeconds( 0 );
	Pause();
}

void MenuTimer::Disable()
{
	SetSeconds( TIMER_PAUSE_SECONDS );
	Pause();
}

void MenuTimer::SetSeconds( float fSeconds )
{
	m_fSecondsLeft = m_fBeforeLastStep = fSeconds;
	for( BitmapText &t: m_text )
		t.PlayCommand( "On" );
	SetText( fSeconds );
}

void MenuTimer::SetText( float fSeconds )
{
	lua_State *L = LUA->Get();
	for( int i = 0; i < 2; ++i )
	{
		m_exprFormatText[i].PushSelf( L );
		LuaHelpers::Push( fSeconds, L );
		CStdString sError;
		if( !LuaHelpers::RunScriptOnStack( L, sError, 1, 1 ) )
		{
			lua_pop( L, 1 );
			if( !m_bFormatFailed[i] )
			{
				m_bFormatFailed[i] = true;
				LuaHelpers::ReportScriptError( ssprintf( "MenuTimer::%s: %s", FORMAT_METRICS[i], sError.c_str() ) );
			}
			continue;
		}
		CStdString sText;
		if( lua_type( L, -1 ) == LUA_TSTRING )
			sText = lua_tostring( L, -1 );
		lua_pop( L, 1 );
		m_text[i].SetText( sText );
	}
	LUA->Release( L );
}

namespace
{
const bool g_bRegistered = ( MENUELEMENTS().MakeTimer = [] { return static_cast<MenuElementSeams::Timer *>( new MenuTimer ); }, true );
}
