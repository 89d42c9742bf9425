// What the music selection shows for the selected wheel row, the deferred
// banner, CD-title and preview loads, the info modes and element tweening.

#include "core/global.h"
#include "menus/ScreenSelectMusic.h"
#include "config/PrefsManager.h"
#include "files/RageFileHelpers.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureManager.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "charts/Style.h"
#include "charts/StepsUtil.h"
#include "songs/BannerCache.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"
#include "songs/SongManager.h"
#include "songs/SongUtil.h"
#include "songs/Trail.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"
#include <algorithm>

// Turns the wheel's selected row into what the screen shows and plays. A selection change writes
// the row's song or course into GAMESTATE, rebuilds the chart and trail lists, sets the texts, and
// notes slower work as flags and paths in Pending(). ServicePendingLoads has to be called again
// and again afterwards: it finishes the CD title, the full banner and the preview music as each
// becomes ready, and clears the flag of each. Separately, the info mode decides whether steps
// details or course contents are visible, and one shared element list is used to bring the screen
// on and off.
void ScreenSelectMusic::OnWheelSelectionChanged()
{
	// Browsing holds the countdown a little, within the timer's budget.
	if( !m_MusicWheel.IsRouletting() )
		if( MenuElementSeams::Timer *pTimer = GetMenuTimer() )
			pTimer->Stall();
	SelectMusicPending &p = Pending();
	// With locked difficulties player 1 decides for everyone. The copy is made before
	// PreselectByPreferredDifficulty runs for the new row further down.
	if( GAMESTATE->DifficultiesLocked() )
		for( PlayerNumber pn: HumanPlayers() )
		{
			m_iSelectedIndex[pn] = m_iSelectedIndex[PLAYER_1];
			GAMESTATE->m_PreferredDifficulty[pn].Set( GAMESTATE->m_PreferredDifficulty[PLAYER_1] );
		}

	Song *pSong = m_MusicWheel.GetSelectedSong();
	GAMESTATE->m_pCurSong.Set( pSong );
	// On a row without a song m_pCurSong becomes null, but the preferred song keeps its last
	// value, so passing over a section header does not lose it. The preferred course works the
	// same way.
	if( pSong )
		GAMESTATE->m_pPreferredSong = pSong;
	Course *pCourse = m_MusicWheel.GetSelectedCourse();
	GAMESTATE->m_pCurCourse.Set( pCourse );
	if( pCourse )
		GAMESTATE->m_pPreferredCourse = pCourse;

	// All players are cleared, not just the human ones, so that no steps or trail of the previous
	// row stay paired with the new song or course.
	for( PlayerNumber pn: AllPlayers() )
	{
		GAMESTATE->m_pCurSteps[pn].Set( nullptr );
		GAMESTATE->m_pCurTrail[pn].Set( nullptr );
	}
	m_vStepsList.clear();
	m_vTrailList.clear();
	m_MachineRank.SetText( "" );

	// These defaults also serve the rows that leave the switch early: with no song or course
	// found, the path stays empty, the old music stops and no preview is scheduled.
	m_sPreviewMusicPath = "";
	m_pPreviewTiming = nullptr;
	p.sCDTitlePath = p.sBannerPath = "";
	p.bFallbackCDTitle = false;
	bool bWantBanner = true;
	m_asArtists.clear();
	m_asTranslitArtists.clear();

	if( GAMESTATE->m_SortOrder != p.iLastSortOrder )
	{
		RefreshSelectHold();
		p.iLastSortOrder = GAMESTATE->m_SortOrder;
	}

	const StepsType st = GAMESTATE->GetCurrentStyle()->m_StepsType;
	const auto HideBalloons = [&]() {
		for( Actor *a: { m_pBalloonLong, m_pBalloonMarathon } )
		{
			a->StopTweening();
			a->PlayCommand( "Hide" );
		}
	};
	// Shared by the section, sort, roulette and random rows, none of which stands for one
	// particular song.
	const auto NoSong = [&]() {
		m_BPMDisplay.ShowNoBpm();
		m_DifficultyDisplay.ShowNoSong();
		m_fPreviewStart = 0;
		m_fPreviewLength = -1;
		m_textNumSongs.SetText( "" );
		m_textTotalTime.SetText( "" );
	};

	switch( m_MusicWheel.GetSelectedType() )
	{
	case TYPE_SECTION:
	case TYPE_SORT:
		for( PlayerNumber pn: AllPlayers() )
			m_iSelectedIndex[pn] = -1;
		NoSong();
		if( m_MusicWheel.GetSelectedType() == TYPE_SECTION )
		{
			p.sBannerPath = SONGMAN->GetSongGroupBannerPath( m_MusicWheel.GetSelectedSection() );
			m_sPreviewMusicPath = THEME->GetPathS( m_sName + " section music", true );
		}
		else
		{
			// A sort row loads its banner directly, and only in the mode menu. Clearing the flag
			// keeps LoadPendingBanner from replacing it.
			bWantBanner = false;
			if( GAMESTATE->m_SortOrder == SORT_MODE_MENU )
				m_Banner.LoadMode();
			m_sPreviewMusicPath = THEME->GetPathS( m_sName + " sort music", true );
		}
		HideBalloons();
		m_pCourseHasMods->PlayCommand( "Hide" );
		break;
	case TYPE_SONG:
	case TYPE_PORTAL:
	{
		if( pSong == nullptr )
			break;
		// A card song's music is read from the card only once it is chosen;
		// unless the operator allows previews, it previews silence.
		const bool bOwnPreview = !pSong->IsCustomSong() || PREFSMAN->m_bCustomSongPreviews;
		if( bOwnPreview )
		{
			m_sPreviewMusicPath = pSong->GetMusicPath();
			m_pPreviewTiming = &pSong->m_Timing;
			m_fPreviewStart = pSong->m_fMusicSampleStartSeconds;
			m_fPreviewLength = pSong->m_fMusicSampleLengthSeconds;
		}
		else
			m_sPreviewMusicPath = THEME->GetPathS( "Common _silent", true );
		m_textNumSongs.SetText( ssprintf( "%d", SongLibrary::GetNumStagesForSong( pSong ) ) );
		m_textTotalTime.SetText( SecondsToMMSSMsMs( pSong->GetMusicLengthSeconds() ) );

		// Locked charts go out before the sort, so the list holds just the selectable charts of
		// this style in difficulty order by the time PreselectByPreferredDifficulty is called.
		pSong->GetSteps( m_vStepsList, st );
		SongUtil::RemoveLockedSteps( pSong, m_vStepsList );
		StepsUtil::SortStepsByDifficulty( m_vStepsList );

		if( PREFSMAN->m_bShowBanners )
			p.sBannerPath = bOwnPreview ? pSong->GetBannerPath() : THEME->GetPathG( "Banner custom" );
		if( GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2() )
			m_BPMDisplay.ShowRandomBpms();
		else
			m_BPMDisplay.ShowSongBpms( pSong );
		p.sCDTitlePath = pSong->GetCDTitlePath();
		p.bFallbackCDTitle = true;

		std::vector<Song *> vBest;
		if( SONGMAN && PROFILEMAN )
			SONGMAN->GetBestSongs( vBest, GROUP_ALL_MUSIC, INT_MAX, PROFILE_SLOT_MACHINE );
		// The rank is the position in the machine's best list plus one: index 0 gives 1, index 4
		// gives 5. A song that is not in the list keeps the empty text set above.
		const auto it = std::find( vBest.begin(), vBest.end(), pSong );
		if( it != vBest.end() )
			m_MachineRank.SetText( OrdinalString( int( it - vBest.begin() ) + 1 ) );

		m_DifficultyDisplay.ShowSongCharts( pSong, st );
		PreselectByPreferredDifficulty();

		// Marathon is tested first, so a song that counts as both gets the marathon balloon. Both
		// balloons are hidden before the chosen one is shown; the other way round, the hide would
		// undo the show.
		Actor *pShow = pSong->IsMarathon() ? m_pBalloonMarathon : pSong->IsLong() ? m_pBalloonLong : nullptr;
		HideBalloons();
		if( pShow )
		{
			ActorUtil::SetXYFromMetrics( pShow, m_sName );
			pShow->PlayCommand( "Show" );
		}
		if( !GAMESTATE->IsFinalStage() )
			GAMESTATE->m_iCurrentStageIndex = m_iStageIndexOnEntry;
		m_pCourseHasMods->PlayCommand( "Hide" );
		m_asArtists.push_back( pSong->GetDisplayArtist() );
		m_asTranslitArtists.push_back( pSong->GetTranslitArtist() );
		break;
	}
	case TYPE_ROULETTE:
	case TYPE_RANDOM:
	{
		const bool bRoulette = m_MusicWheel.GetSelectedType() == TYPE_ROULETTE;
		bWantBanner = false;
		if( bRoulette )
			m_Banner.LoadRoulette();
		else
			m_Banner.LoadRandom();
		NoSong();
		m_sPreviewMusicPath = THEME->GetPathS( m_sName + ( bRoulette ? " roulette music" : " random music" ), true );
		HideBalloons();
		m_pCourseHasMods->PlayCommand( "Hide" );
		break;
	}
	case TYPE_COURSE:
	{
		if( pCourse == nullptr )
			break;
		// A course without a trail at the middle difficulty still shows and
		// plays its music, but offers no trail to choose.
		Trail *pTrail = pCourse->GetTrail( st, COURSE_DIFFICULTY_REGULAR );
		// The regular trail decides for the whole list: without it m_vTrailList stays empty even
		// if the course has trails at other difficulties.
		if( pTrail )
			pCourse->GetTrails( m_vTrailList, st );
		m_sPreviewMusicPath = THEME->GetPathS( m_sName + " course music", true );
		m_fPreviewStart = 0;
		m_fPreviewLength = -1;
		m_textNumSongs.SetText( ssprintf( "%d", int( pCourse->m_vEntries.size() ) ) );
		// Read only when GetTotalSeconds returns true; otherwise the placeholder text is shown and
		// the value is not touched.
		float fSecs;
		m_textTotalTime.SetText( pCourse->GetTotalSeconds( st, fSecs ) ? SecondsToMMSSMsMs( fSecs ) : CStdString( "xx:xx.xx" ) );
		p.sBannerPath = pCourse->m_sBannerFile;
		if( p.sBannerPath.empty() )
			m_Banner.LoadFallback();
		const int iMax = THEME->GetMetricI( "Common", "MaxCourseEntriesBeforeShowVarious" );
		// The limit itself still shows BPMs: with a maximum of 4, a trail of 4 entries lists them
		// and one of 5 shows the "various" text.
		if( pTrail && int( pTrail->m_vEntries.size() ) > iMax )
			m_BPMDisplay.ShowVariousText();
		else if( pTrail )
			m_BPMDisplay.ShowCourseBpms( pCourse );
		else
			m_BPMDisplay.ShowNoBpm();
		m_DifficultyDisplay.ShowNoSong();
		PreselectByPreferredDifficulty();
		if( pTrail )
			for( const TrailEntry &e: pTrail->m_vEntries )
			{
				// A secret entry must not give its song away, and an entry may have no song at
				// all. Both cases add a placeholder to each list, which keeps the two lists
				// equally long.
				m_asArtists.push_back( e.m_bSecret || e.m_pSong == nullptr ? CStdString( "???" ) : e.m_pSong->GetDisplayArtist() );
				m_asTranslitArtists.push_back( e.m_bSecret || e.m_pSong == nullptr ? CStdString( "???" ) : e.m_pSong->GetTranslitArtist() );
			}
		HideBalloons();
		m_pCourseHasMods->PlayCommand( pCourse->HasModifiers() ? "Show" : "Hide" );
		break;
	}
	default:
		break;
	}

	// CD title: the old one goes at once; the new one waits for the loader.
	m_sprCDTitleFront.UnloadTexture();
	m_sprCDTitleBack.UnloadTexture();
	// Abort has to come before the new requests, both the one just below and the banner's in
	// LoadPendingBanner, or it would drop them together with those of the previous row.
	m_BackgroundLoader.Abort();
	p.bCDTitle = false;
	// A song row goes through the loader even without a CD title of its own, because
	// ServicePendingLoads puts in the fallback picture when the request is finished.
	if( !p.sCDTitlePath.empty() || p.bFallbackCDTitle )
	{
		LOG->Trace( "cache \"%s\"", p.sCDTitlePath.c_str() );
		m_BackgroundLoader.CacheFile( p.sCDTitlePath );
		p.bCDTitle = true;
	}

	// Banner: the cached low-resolution copy now, the full image once settled.
	// While the wheel spins only banners already in memory show.
	p.bBanner = p.bBannerAfterSpin = false;
	// Set before LoadPendingBanner, which reads this flag to tell a banner held back by the spin
	// from one that simply did not load.
	m_Banner.SetMovingFast( m_MusicWheel.IsMoving() );
	if( bWantBanner )
		LoadPendingBanner();

	p.bPreview = false;
	// A PreviewMusicMode of 2 means that browsing neither stops the playing music nor starts a
	// preview.
	const bool bOwnMusic = THEME->GetMetricI( m_sName, "PreviewMusicMode" ) == 2;
	const WheelItemType wit = m_MusicWheel.GetSelectedType();
	// A card song never goes on playing the sample of the row before it.
	const bool bSilentCardSong = pSong != nullptr && ( wit == TYPE_SONG || wit == TYPE_PORTAL ) && pSong->IsCustomSong() &&
		!PREFSMAN->m_bCustomSongPreviews;
	// Music that already plays from the wanted path goes on without a restart when the selection
	// moves to a row with the same path. A spinning roulette leaves the music alone too, except on
	// a silent card song.
	if( !bOwnMusic && ( bSilentCardSong || ( !m_MusicWheel.IsRouletting() && SOUND->GetMusicPath() != m_sPreviewMusicPath ) ) )
	{
		SOUND->StopMusic();
		if( !m_sPreviewMusicPath.empty() )
			p.bPreview = true;
	}
	// Restarts the delay that ServicePendingLoads measures, so quick browsing keeps pushing the
	// preview back until the selection rests.
	p.fLastWheelChange = Actor::GetProgramTime();

	const int iMax = THEME->GetMetricI( "Common", "MaxCourseEntriesBeforeShowVarious" );
	// Beyond the limit both lists shrink to one entry: with a maximum of 4, five artists become a
	// single "Various Artists", while four are still shown one by one.
	if( int( m_asArtists.size() ) > iMax )
	{
		m_asArtists.assign( 1, "Various Artists" );
		m_asTranslitArtists.assign( 1, "Various Artists" );
	}
	if( m_asTranslitArtists.size() != m_asArtists.size() )
		m_asTranslitArtists = m_asArtists;
	m_ArtistDisplay.SetTips( m_asArtists, m_asTranslitArtists );

	if( SHOW_GRAPH )
		m_GrooveGraph.ShowSong( pSong );
	if( GAMESTATE->m_pCurCourse.Get() )
		OnTrailSelectionChanged( HumanPlayers() );
	else
		OnStepsSelectionChanged( HumanPlayers() );
}

// Shows what the banner can show now and notes what is left to do. On success bBanner asks
// ServicePendingLoads for the full image. On failure during a fast spin bBannerAfterSpin asks for
// another try, unless the path is empty or that banner is already showing.
void ScreenSelectMusic::LoadPendingBanner()
{
	SelectMusicPending &p = Pending();
	LOG->Trace( "LoadFromCachedBanner(%s)", p.sBannerPath.c_str() );
	if( m_Banner.LoadBannerPath( p.sBannerPath ) )
	{
		// A texture already in memory needs no request; ServicePendingLoads makes the same test
		// first, so it does not wait for a load that was never queued.
		if( !TEXTUREMAN->IsTextureRegistered( RageTextureID( p.sBannerPath ) ) )
			m_BackgroundLoader.CacheFile( p.sBannerPath );
		p.bBanner = true;
	}
	else if( m_Banner.GetMovingFast() && !p.sBannerPath.empty() && m_Banner.GetLatestBanner().GetTexturePath() != p.sBannerPath )
		p.bBannerAfterSpin = true;
}

// Works off the flags in Pending(). The CD title is handled even while the wheel moves; the banner
// and the preview wait behind the two early returns. Each flag is cleared when its turn comes, so
// repeated calls do not load the same thing twice.
void ScreenSelectMusic::ServicePendingLoads()
{
	SelectMusicPending &p = Pending();
	CStdString sPath;
	if( p.bCDTitle && m_BackgroundLoader.IsCacheFileFinished( p.sCDTitlePath, sPath ) )
	{
		p.bCDTitle = false;
		if( sPath.empty() || !IsAFile( sPath ) )
			sPath = p.bFallbackCDTitle ? m_sFallbackCDTitlePath : CStdString();
		if( !sPath.empty() )
		{
			m_sprCDTitleFront.Load( sPath );
			m_sprCDTitleBack.Load( sPath );
		}
		// Released only after both sprites have loaded, since sPath may name the loader's cached
		// copy that they read from. The key is the requested path, not sPath.
		m_BackgroundLoader.FinishedWithCachedFile( p.sCDTitlePath );
	}

	// A wheel pushed against its lock counts as settled: a nonzero locked velocity lets the loads
	// go on although the wheel still moves.
	if( !m_MusicWheel.IsSettled() && m_MusicWheel.GetLockedWheelVelocity() == 0 )
		return;
	if( m_Out.IsTransitioning() )
		return;

	// Comes before the bBanner test, so a retry that succeeds can go on to the full image in the
	// same call. Fast mode is switched off first, or the retry would be held back again.
	if( p.bBannerAfterSpin )
	{
		p.bBannerAfterSpin = false;
		m_Banner.SetMovingFast( false );
		LoadPendingBanner();
	}
	// Waiting for the banner's tween keeps the full image from cutting into a running animation.
	if( p.bBanner && m_Banner.GetTweenTimeLeft() <= 0 )
	{
		const RageTextureID id( p.sBannerPath );
		bool bReady = TEXTUREMAN->IsTextureRegistered( id );
		if( !bReady && m_BackgroundLoader.IsCacheFileFinished( p.sBannerPath, sPath ) )
		{
			bReady = true;
			m_BackgroundLoader.FinishedWithCachedFile( p.sBannerPath );
		}
		if( bReady )
		{
			p.bBanner = false;
			m_Banner.Load( id, true );
		}
	}

	// Counts from the last selection change: with a delay of 0.5 seconds and a change at 10.0, the
	// preview starts at the first call from 10.5 on.
	if( p.bPreview && Actor::GetProgramTime() - p.fLastWheelChange >= SAMPLE_MUSIC_DELAY )
	{
		p.bPreview = false;
		if( THEME->GetMetricI( m_sName, "PreviewMusicMode" ) != 2 )
			SOUND->PlayMusic( m_sPreviewMusicPath, m_pPreviewTiming, true, m_fPreviewStart, m_fPreviewLength,
				PREFSMAN->m_bFadePreviewMusic ? 1.5f : 0.0f, ALIGN_MUSIC_BEAT );
	}
}

// Mode 0 shows the steps details, mode 1 the course contents, and other values neither. The old
// panel is taken away before the new one comes, and an unchanged mode returns at once so that no
// command is played twice.
void ScreenSelectMusic::SetInfoMode( int iMode )
{
	if( iMode == m_InfoMode )
		return;
	if( m_InfoMode == 0 )
		HideStepsInfo( false );
	if( m_InfoMode == 1 )
		ShowStatsCourseContents( false );
	m_InfoMode = iMode;
	if( m_InfoMode == 0 )
		ShowStepsInfo( false );
	if( m_InfoMode == 1 )
		ShowStatsCourseContents( true );
}

// HideStepsInfo names the same four actors for each player. An actor added to one list must be
// added to the other, or it stays on screen in the wrong info mode.
void ScreenSelectMusic::ShowStepsInfo( bool bAnimate )
{
	ShowStatsStepsInfo( bAnimate );
	for( PlayerNumber pn: HumanPlayers() )
		for( Actor *a: std::initializer_list<Actor *>{ &m_sprDifficultyFrame[pn], &m_sprMeterFrame[pn], &m_DifficultyIcon[pn], &m_sprAutogenIcon[pn] } )
			a->PlayCommand( "On" );
}

void ScreenSelectMusic::HideStepsInfo( bool bAnimate )
{
	HideStatsStepsInfo( bAnimate );
	for( PlayerNumber pn: HumanPlayers() )
		for( Actor *a: std::initializer_list<Actor *>{ &m_sprDifficultyFrame[pn], &m_sprMeterFrame[pn], &m_DifficultyIcon[pn], &m_sprAutogenIcon[pn] } )
			a->PlayCommand( "Off" );
}

// The info mode follows the sort order found in GAMESTATE at the time of the call: the mode menu
// gives 2, the course sorts give 1 and everything else gives 0.
void ScreenSelectMusic::OnSortOrderChanging()
{
	for( PlayerNumber pn: HumanPlayers() )
	{
		// Player numbers start at 0 but metric names at 1, so the first player reads
		// "ScoreP1SortChangeCommand".
		m_textHighScore[pn].RunCommands( THEME->GetMetric( m_sName, ssprintf( "ScoreP%iSortChangeCommand", pn + 1 ) ) );
		m_sprHighScoreFrame[pn].RunCommands( THEME->GetMetric( m_sName, ssprintf( "ScoreFrameP%iSortChangeCommand", pn + 1 ) ) );
	}
	const SortOrder so = GAMESTATE->m_SortOrder;
	if( so == SORT_MODE_MENU )
		SetInfoMode( 2 );
	else if( so == SORT_ALL_COURSES || so == SORT_NONSTOP || so == SORT_ONI || so == SORT_ENDLESS )
		SetInfoMode( 1 );
	else
		SetInfoMode( 0 );
}

void ScreenSelectMusic::OnSortOrderChanged()
{
	m_MusicSortDisplay.Set( GAMESTATE->m_SortOrder );
	RefreshStatsForSort();
}

// One list for both On and Off, so whatever comes in also goes out. It is built anew on each call
// and therefore includes a player who joined late. The actors of ShowStepsInfo are not added here,
// because they follow the info mode.
std::vector<Actor *> ScreenSelectMusic::TweenedElements()
{
	std::vector<Actor *> v = { &m_sprBannerMask, &m_Banner, &m_BPMDisplay, &m_DifficultyDisplay, &m_sprCDTitleFront, &m_sprCDTitleBack,
		&m_textSongOptions, &m_textNumSongs, &m_textTotalTime, &m_MusicSortDisplay, m_pWheelUnder,
		m_pBalloonLong, m_pBalloonMarathon, m_pCourseHasMods, &m_MusicWheel, &m_ArtistDisplay, &m_MachineRank };
	for( PlayerNumber pn: HumanPlayers() )
		for( Actor *a: std::initializer_list<Actor *>{ &m_sprHighScoreFrame[pn], &m_textHighScore[pn], &m_DifficultyMeter[pn], &m_OptionIconRow[pn] } )
			v.push_back( a );
	AddStatsTweenedElements( v );
	return v;
}

void ScreenSelectMusic::PlayOnElements( const std::vector<Actor *> &v, const CStdString &sCommand )
{
	for( Actor *a: v )
		a->PlayCommand( sCommand );
}

// The steps details run their On commands in every mode and are then put away at once, without
// animation, unless mode 0 is active. The extra-stage command runs last so that it acts on top of
// the options text's own On.
void ScreenSelectMusic::ShowAllElements()
{
	ShowStepsInfo( true );
	if( m_InfoMode != 0 )
		HideStepsInfo( false );
	PlayOnElements( TweenedElements(), "On" );
	m_MusicWheel.TweenOnScreenItems( false );
	if( GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2() )
		m_textSongOptions.RunCommands( THEME->GetMetric( m_sName, "SongOptionsExtraCommand" ) );
}

void ScreenSelectMusic::HideAllElements()
{
	TweenOffScreen();
	// In the other modes SetInfoMode or ShowAllElements has already played Off on these actors, so
	// a second Off is avoided.
	if( m_InfoMode == 0 )
		HideStepsInfo( true );
	PlayOnElements( TweenedElements(), "Off" );
	m_MusicWheel.TweenOffScreenItems( false );
}
