// Music selection: songs from the players' memory cards, checked against
// the card limits and copied into memory before they are played.
#include "core/global.h"
#include "menus/ScreenSelectMusic.h"
#include "menus/CustomSongFiles.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "files/RageFileDriverTimeout.h"
#include "files/RageFileHelpers.h"
#include "gamestate/GameState.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "input/MemoryCardManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "sound/GameSoundManager.h"
#include "themes/FontCharAliases.h"
#include "themes/ThemeManager.h"

namespace
{
ScreenSelectMusic::InputTypeFn g_pInputTypeFn = nullptr;
// Shared by every instance: the copy's progress text is redrawn at most six
// times a second however often the copy reports.
RageTimer g_LastProgressRedraw;
int g_iProgressRedraws = 0;
const float PROGRESS_REDRAW_SECONDS = 1 / 6.0f;

CStdString InputType() { return g_pInputTypeFn ? g_pInputTypeFn() : CStdString(); }

// Puts the time-out of the timed file workers back however the copy ends.
struct ScopedCopyTimeout
{
	ScopedCopyTimeout() { RageFileDriverTimeout::SetTimeout( 6000 ); }
	~ScopedCopyTimeout() { RageFileDriverTimeout::SetTimeout( -1 ); }
};
}

void ScreenSelectMusic::SetInputTypeFn( InputTypeFn pfn ) { g_pInputTypeFn = pfn; }
int ScreenSelectMusic::GetCustomProgressRedraws() { return g_iProgressRedraws; }

void ScreenSelectMusic::LoadCustomSongTexts()
{
	m_sCustomSongWaitText = THEME->HasMetric( "ScreenSelectMusic", "CustomSongWaitText" ) ?
		THEME->GetMetric( "ScreenSelectMusic", "CustomSongWaitText" ) : CStdString();
	m_sCustomSongCancelText = THEME->HasMetric( "ScreenSelectMusic", "CustomSongCancelText" ) ?
		THEME->GetMetric( "ScreenSelectMusic", "CustomSongCancelText" ) : CStdString();
	if( m_sCustomSongWaitText.empty() )
		m_sCustomSongWaitText = "Please wait...";
	if( m_sCustomSongCancelText.empty() )
		m_sCustomSongCancelText = ssprintf( "Pressing %s will cancel this selection.",
			InputType() == "ZYNIO" ? "&MENULEFT;+&MENURIGHT;" : "&SELECT;" );
	FontCharAliases::ReplaceMarkers( m_sCustomSongCancelText );
}

void ScreenSelectMusic::ReportCustomCopyProgress( uint64_t iDone, uint64_t iTotal )
{
	// The game loop is blocked: the filter polls the drivers itself.
	if( INPUTFILTER )
		INPUTFILTER->Update( 0 );
	bool bCancel = false;
	for( PlayerNumber pn: AllPlayers() )
	{
		if( !GAMESTATE->IsPlayerEnabled( pn ) || INPUTMAPPER == nullptr )
			continue;
		auto Held = [&]( MenuButton mb ) { return INPUTMAPPER->IsBeingPressed( MenuInput( pn, mb ) ); };
		if( Held( MENU_BUTTON_SELECT ) || ( Held( MENU_BUTTON_LEFT ) && Held( MENU_BUTTON_RIGHT ) ) )
			bCancel = true;
	}
	if( bCancel )
	{
		CancelFileCopy();
		LOG->Warn( "Custom song load interrupted." );
		// The presses that cancelled must not act on the screen afterwards.
		std::vector<InputEvent> aDiscard;
		if( INPUTFILTER )
			INPUTFILTER->GetInputEvents( aDiscard );
	}

	if( g_LastProgressRedraw.Ago() < PROGRESS_REDRAW_SECONDS )
		return;
	// 64-bit, and a file under 100 bytes must not divide by zero.
	const uint64_t iPercent = iTotal ? iDone * 100 / iTotal : 100;
	SCREENMAN->OverlayMessage( ssprintf( "\n\n%s\n%llu%%\n%s", m_sCustomSongWaitText.c_str(),
		(unsigned long long) iPercent, m_sCustomSongCancelText.c_str() ) );
	SCREENMAN->Draw();
	g_LastProgressRedraw.Touch();
	++g_iProgressRedraws;
}

bool ScreenSelectMusic::CheckAndCopyCustomSong( Song &song, const CStdString &sName, CStdString &sError )
{
	sError = "";
	// Card songs switched off: the choice fails without a word here (the
	// song's own check names the reason elsewhere).
	if( !PREFSMAN->m_bSongEdits )
		return false;
	CStdString sSource, sDest;
	if( !CustomSongFiles::Plan( song, sName, sSource, sDest, sError ) )
	{
		LOG->Warn( "%s", sError.c_str() );
		return false;
	}
	// The card serves nothing unless mounted: mount it around the check and
	// the copy only.
	const PlayerNumber pn = song.m_OwnerPlayer;
	if( MEMCARDMAN == nullptr || !MEMCARDMAN->MountCard( pn ) )
	{
		sError = "Error accessing USB drive.";
		return false;
	}
	// After the mount, which sets its own time-out for the card's workers.
	ScopedCopyTimeout timeout;
	bool bOK = song.CheckCustomSongLimits( sError );
	if( !bOK && sError.empty() )
		sError = "Error accessing USB drive.";
	if( bOK )
	{
		RageTimer tm;
		CStdString sCopyError;
		bOK = FileCopy( sSource, sDest, sCopyError,
			[this]( unsigned long iDone, unsigned long iTotal ) { ReportCustomCopyProgress( iDone, iTotal ); } );
		if( !bOK )
			sError = ssprintf( "Copying error: %s.", sCopyError.c_str() );
		LOG->Trace( "Copied %s -> %s in %f seconds.", sSource.c_str(), sDest.c_str(), tm.Ago() );
	}
	MEMCARDMAN->UnmountCard( pn );
	if( bOK )
		song.m_sMusicPlayPath = sDest;
	return bOK;
}

// Shows the wait text at once: the check and the copy block the game loop.
void ScreenSelectMusic::BeginCustomCopy()
{
	LoadCustomSongTexts();
	SCREENMAN->OverlayMessage( m_sCustomSongWaitText );
	SCREENMAN->Draw();
}

void ScreenSelectMusic::EndCustomCopy()
{
	SCREENMAN->HideOverlayMessage();
	// The blocked time must not jump the animations.
	SCREENMAN->ZeroNextUpdate();
}

bool ScreenSelectMusic::ValidateCustomSong( Song &song )
{
	LOG->Trace( "ScreenSelectMusic::ValidateCustomSong()" );
	if( THEME->GetMetricI( m_sName, "PreviewMusicMode" ) == 2 )
		SOUND->StopMusic();
	BeginCustomCopy();
	CStdString sError;
	const bool bOK = CheckAndCopyCustomSong( song, "music", sError );
	EndCustomCopy();
	if( !bOK )
		SCREENMAN->SystemMessage( sError );
	else
		m_bOptionsChosen = false;
	return bOK;
}

bool ScreenSelectMusic::PrepareCourseCustomSongs( Course &course )
{
	bool bAny = false;
	for( const CourseEntry &e: course.m_vEntries )
		bAny |= e.m_pSong != nullptr && e.m_pSong->IsCustomSong();
	if( !bAny )
		return true;

	BeginCustomCopy();
	CStdString sError;
	bool bOK = true;
	int n = 0;
	for( const CourseEntry &e: course.m_vEntries )
	{
		++n;
		if( e.m_pSong == nullptr || !e.m_pSong->IsCustomSong() )
			continue;
		bOK = CheckAndCopyCustomSong( *e.m_pSong, ssprintf( "crsmusic%d", n ), sError );
		if( !bOK )
			break;
		// The card's own pictures are not copied: the theme's fallback
		// background shows instead.
		e.m_pSong->m_sBackgroundFile = "";
	}
	EndCustomCopy();
	if( !bOK )
		SCREENMAN->SystemMessage( sError );
	return bOK;
}
