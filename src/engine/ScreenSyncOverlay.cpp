/*
 * Lets the player shift the song or machine offset during gameplay and shows how far the timing
 * has moved from the baseline. OverlayInput changes the live values in the song or the
 * preferences, and the baseline stays untouched, so the status text is a fresh comparison of the
 * two on each active update. Changed and the two Comparable counts are shared with ScreenSaveSync,
 * which keeps the status and the save question agreed on what counts as a change.
 */
#include "core/global.h"
#include "engine/ScreenSyncOverlay.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/SongOptions.h"
#include "songs/Song.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

REGISTER_SCREEN_CLASS( ScreenSyncOverlay );

namespace
{
enum
{
	KEY_F4 = 136, KEY_F9 = 141, KEY_F10 = 142, KEY_F11 = 143, KEY_F12 = 144,
	KEY_LSHIFT = 151, KEY_RSHIFT = 152, KEY_LALT = 153, KEY_RALT = 154
};

const char *const HELP_TEXT =
	"Revert sync changes:\n    F4\n"
	"Current BPM - smaller/larger:\n    F9/F10\n"
	"Song offset - notes earlier/later:\n    F11/F12\n"
	"Machine offset - notes earlier/later:\n    Shift + F11/F12\n"
	"(hold Alt for smaller increment)";

bool Held( int iKey )
{
	return INPUTFILTER && INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) iKey ) );
}

// Scales an offset step by the kind of key event. Kinds other than a first press or a fast repeat
// give 0, so a release moves nothing.
float EventFactor( InputEventType type )
{
	switch( type )
	{
	case IET_FIRST_PRESS: return 1;
	case IET_FAST_REPEAT: return 10;
	default: return 0;
	}
}

const char *EarlierOrLater( float fChange ) { return fChange > 0 ? "earlier" : "later"; }

// The song last warned about for a shape differing from the baseline.
const Song *g_pWarnedShape = nullptr;

// Gives the length both lists have in common: 3 segments against a baseline of 2 give 2. It runs
// on each status update, so without the remembered song the warning would fill the log.
size_t Comparable( const Song *pSong, size_t iSong, size_t iBaseline, const char *szWhat )
{
	if( iSong != iBaseline && g_pWarnedShape != pSong )
	{
		g_pWarnedShape = pSong;
		LOG->Warn( "The song \"%s\" has %i %s segments, its sync baseline %i; only the first %i are compared.",
			pSong->GetDisplayFullTitle().c_str(), (int) iSong, szWhat, (int) iBaseline, (int) std::min( iSong, iBaseline ) );
	}
	return std::min( iSong, iBaseline );
}
}

ScreenSyncOverlay::ScreenSyncOverlay( const CStdString &sName ): Screen( sName )
{
}

bool ScreenSyncOverlay::Changed( float fOld, float fNew )
{
	// The smallest key step, 0.001 with Alt held, is a hundred times the threshold and so always
	// counts.
	return std::fabs( fNew - fOld ) > CHANGE_THRESHOLD;
}

size_t ScreenSyncOverlay::ComparableBPMSegments( const Song *pSong )
{
	return Comparable( pSong, pSong->m_Timing.m_BPMSegments.size(), GAMESTATE->m_pTimingDataOriginal->m_BPMSegments.size(), "BPM" );
}

size_t ScreenSyncOverlay::ComparableStopSegments( const Song *pSong )
{
	return Comparable( pSong, pSong->m_Timing.m_StopSegments.size(), GAMESTATE->m_pTimingDataOriginal->m_StopSegments.size(), "stop" );
}

void ScreenSyncOverlay::Init()
{
	Screen::Init();
	const float fCenterX = ScreenDimensions::GetScreenWidth() / 2, fCenterY = ScreenDimensions::GetScreenHeight() / 2;

	// Help box and text start fully transparent and appear only through ShowHelp.
	m_quadHelp.SetDiffuse( RageColor( 0, 0, 0, 0 ) );
	m_quadHelp.SetHorizAlign( align_left );
	m_quadHelp.SetXY( fCenterX + 10, 100 );
	AddChild( &m_quadHelp );

	const CStdString sFont = THEME->GetPathF( "Common normal" );
	m_textHelp.LoadFromFont( sFont );
	m_textHelp.SetHorizAlign( align_left );
	m_textHelp.SetXY( fCenterX + 20, 100 );
	m_textHelp.SetDiffuseAlpha( 0 );
	m_textHelp.SetZoom( 0.6f );
	m_textHelp.SetShadowLength( 2 );
	m_textHelp.SetText( HELP_TEXT );
	AddChild( &m_textHelp );

	// Measured after the text is set. The 0.6 matches the text's zoom, and the 20 leaves 10 on
	// each side: a text 400 wide gets a box of 260, starting 10 to its left.
	m_quadHelp.SetWidth( m_textHelp.GetUnzoomedWidth() * 0.6f + 20 );
	m_quadHelp.SetHeight( m_textHelp.GetUnzoomedHeight() * 0.6f + 20 );

	m_textStatus.LoadFromFont( sFont );
	m_textStatus.SetHorizAlign( align_center );
	m_textStatus.SetXY( fCenterX, fCenterY + 150 );
	m_textStatus.SetZoom( 0.8f );
	m_textStatus.SetShadowLength( 2 );
	AddChild( &m_textStatus );

	// Sets visibility and status at once, ahead of the first regular update.
	Update( 0 );
}

bool ScreenSyncOverlay::IsActive() const
{
	if( !SCREENMAN )
		return false;
	Screen *pTop = SCREENMAN->GetTopScreen();
	return pTop && pTop->GetScreenType() == SCREEN_TYPE_GAMEPLAY;
}

void ScreenSyncOverlay::Update( float fDeltaTime )
{
	const bool bActive = IsActive();
	// Set on every update, so the overlay follows the top screen without being told of screen
	// changes.
	SetVisible( bActive );
	if( !bActive )
	{
		m_quadHelp.SetDiffuseAlpha( 0 );
		m_textHelp.SetDiffuseAlpha( 0 );
		return;
	}
	Screen::Update( fDeltaTime );
	UpdateText();
}

CStdString ScreenSyncOverlay::GetChangesText()
{
	CStdString s;
	Song *pSong = GAMESTATE ? GAMESTATE->m_pCurSong.Get() : nullptr;
	// A missing game state leaves pSong null, so the test ends before GAMESTATE is used. Courses
	// list nothing, as OverlayInput refuses to sync them.
	if( !pSong || GAMESTATE->IsCourseMode() )
		return s;
	const float fOldGlobal = GAMESTATE->m_fGlobalOffsetSecondsBaseline, fNewGlobal = PREFSMAN->m_fGlobalOffsetSeconds.Get();
	if( Changed( fOldGlobal, fNewGlobal ) )
		s += ssprintf( "Global Offset from %+.3f to %+.3f (notes %s)\n", fOldGlobal, fNewGlobal, EarlierOrLater( fNewGlobal - fOldGlobal ) );

	const TimingData &orig = *GAMESTATE->m_pTimingDataOriginal, &cur = pSong->m_Timing;
	if( Changed( orig.m_fBeat0OffsetInSeconds, cur.m_fBeat0OffsetInSeconds ) )
		s += ssprintf( "Song offset from %+.3f to %+.3f (notes %s)\n", orig.m_fBeat0OffsetInSeconds, cur.m_fBeat0OffsetInSeconds,
			EarlierOrLater( cur.m_fBeat0OffsetInSeconds - orig.m_fBeat0OffsetInSeconds ) );

	const size_t iSegments = ComparableBPMSegments( pSong );
	for( size_t i = 0; i < iSegments; ++i )
	{
		const float fOld = orig.m_BPMSegments[i].m_fBPS, fNew = cur.m_BPMSegments[i].m_fBPS;
		if( Changed( fOld, fNew ) )
			s += ssprintf( "%s tempo segment from %+.3f BPS to %+.3f BPS\n", OrdinalString( (int) i + 1 ).c_str(), fOld, fNew );
	}
	return s;
}

void ScreenSyncOverlay::UpdateText()
{
	CStdString s;
	switch( PREFSMAN->m_iAutoPlay.Get() )
	{
	case PC_AUTOPLAY: s += "AutoPlay\n"; break;
	case PC_CPU: s += "AutoPlayCPU\n"; break;
	default: break; // human, and any other number a preferences file holds
	}
	// Drops only the autoplay line; the autosync state and the changes are added afterwards and
	// still show.
	if( GAMESTATE && GAMESTATE->m_bHideAutoPlayText )
		s = "";
	if( GAMESTATE )
	{
		switch( GAMESTATE->m_SongOptions.m_AutosyncType )
		{
		case SongOptions::AUTOSYNC_OFF: break;
		case SongOptions::AUTOSYNC_SONG: s += "AutoSync Song\n"; break;
		case SongOptions::AUTOSYNC_MACHINE: s += "AutoSync Machine\n"; break;
		default: ASSERT( 0 );
		}
	}
	s += GetChangesText();
	m_textStatus.SetText( s );
}

void ScreenSyncOverlay::ShowHelp()
{
	for( Actor *p: { (Actor *) &m_quadHelp, (Actor *) &m_textHelp } )
	{
		// Stopping the running tweens restarts the show on each key: 0.3 seconds in, 4 held, 0.3
		// out. Repeated presses thus keep the help up.
		p->StopTweening();
		p->BeginTweening( 0.3f );
		p->SetDiffuseAlpha( p == &m_quadHelp ? 0.5f : 1 );
		p->Sleep( 4 );
		p->BeginTweening( 0.3f );
		p->SetDiffuseAlpha( 0 );
	}
}

bool ScreenSyncOverlay::OverlayInput( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( !IsActive() || DeviceI.device != DEVICE_KEYBOARD )
		return false;
	// The step editor's play keys bind F4, F11 and F12 themselves.
	if( GAMESTATE && GAMESTATE->m_bEditing )
		return false;
	// Other keys are turned away before the course check, so its message appears only for a sync
	// key.
	switch( DeviceI.button )
	{
	case KEY_F4: case KEY_F9: case KEY_F10: case KEY_F11: case KEY_F12: break;
	default: return false;
	}
	if( GAMESTATE && GAMESTATE->IsCourseMode() )
	{
		SCREENMAN->SystemMessage( "Can't sync while playing a course." );
		return true;
	}
	switch( DeviceI.button )
	{
	case KEY_F4:
		SCREENMAN->SystemMessage( "Sync changes reverted." );
		if( GAMESTATE )
			GAMESTATE->RevertSyncChanges();
		break;
	case KEY_F9:
	case KEY_F10:
		break; // named in the help, but the tempo stays as charted
	case KEY_F11:
	case KEY_F12:
	{
		// A first press of F11 adds 0.02, or 0.001 with Alt; a fast repeat of F12 takes away 0.2.
		// Positive steps make notes earlier, as the help says.
		float fDelta = DeviceI.button == KEY_F11 ? 0.02f : -0.02f;
		if( Held( KEY_LALT ) || Held( KEY_RALT ) )
			fDelta /= 20;
		fDelta *= EventFactor( type );
		// Shift is tested first, so the song is left alone while it is held. Without shift and
		// without a current song nothing changes.
		if( Held( KEY_LSHIFT ) || Held( KEY_RSHIFT ) )
			PREFSMAN->m_fGlobalOffsetSeconds.Set( PREFSMAN->m_fGlobalOffsetSeconds.Get() + fDelta );
		else if( GAMESTATE && GAMESTATE->m_pCurSong.Get() )
			GAMESTATE->m_pCurSong.Get()->m_Timing.m_fBeat0OffsetInSeconds += fDelta;
		break;
	}
	}
	// Reached by F9 and F10 too, which therefore still bring up the help.
	ShowHelp();
	// Shows the new value now instead of at the next update.
	UpdateText();
	return true;
}
