/*
 * Shows each human player the stages just played, one at a time with the machine's high score
 * list, and passes the entered name on to GAMESTATE. Init splits the players into those with
 * feats, who get a keyboard, and the others, who get an out-of-ranking graphic. LoadFeats then
 * builds one set of actors per stage in m_Feats. SM_ChangeDisplayedFeat reposts itself and steps
 * m_iShownFeat through those sets. Other messages, and the common part of updating and ending, go
 * to ScreenNameEntryWheel.
 */
#include "core/global.h"
#include "results/ScreenNameEntryTraditional.h"
#include "actors/ActorUtil.h"
#include "actors/Sprite.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/HighScore.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/ThemeManager.h"
#include "widgets/Banner.h"
#include "widgets/DifficultyIcon.h"
#include "widgets/DifficultyMeter.h"
#include "widgets/GradeDisplay.h"
#include "widgets/PercentageDisplay.h"

REGISTER_SCREEN_CLASS( ScreenNameEntryTraditional );
AutoScreenMessage( SM_ChangeDisplayedFeat );

ScreenNameEntryTraditional::ScreenNameEntryTraditional( const CStdString &sName ):
	ScreenNameEntryWheel( sName, "ScreenNameEntryTraditional" )
{
	m_fFeatInterval = THEME->GetMetricF( sName, "FeatInterval" );
	LOG->Trace( "ScreenNameEntryTraditional::ScreenNameEntryTraditional()" );
	// The test data has to exist before Init runs, because Init reads the feats and the played
	// stages.
	if( PREFSMAN->m_bScreenTestMode )
		FillTestData();
}

ScreenNameEntryTraditional::~ScreenNameEntryTraditional()
{
	LOG->Trace( "ScreenNameEntryTraditional::~ScreenNameEntryTraditional()" );
}

// Three made-up stages on one song for a look at the screen. A library with
// no song, or a song without charts, leaves the results out.
void ScreenNameEntryTraditional::FillTestData()
{
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->JoinPlayer( PLAYER_2 );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "versus" ) );
	for( int iStage = 0; iStage < 3; ++iStage )
	{
		Song *pSong = SONGMAN ? SONGMAN->GetRandomSong() : nullptr;
		// The library's random pick is empty until its lists are shuffled.
		// The engine's generator, so "RandomSeed" repeats the pick.
		if( pSong == nullptr && SONGMAN && !SONGMAN->GetAllSongs().empty() )
			pSong = SONGMAN->GetAllSongs()[g_RandomNumberGenerator( (int) SONGMAN->GetAllSongs().size() )];
		// Giving up here leaves the stages already added in this loop in place.
		if( pSong == nullptr || pSong->GetAllSteps().empty() )
		{
			LOG->Warn( "ScreenNameEntryTraditional test data: no %s; no results are made", pSong == nullptr ? "song" : "chart in the song" );
			return;
		}
		StageStats ss;
		ss.playMode = GAMESTATE->m_PlayMode;
		ss.pStyle = GAMESTATE->GetCurrentStyle();
		ss.vpPlayedSongs.push_back( pSong );
		ss.vpPossibleSongs.push_back( pSong );
		GAMESTATE->m_pCurSong.Set( pSong );
		Steps *pSteps = pSong->GetAllSteps()[0];
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			const PlayerNumber pn = (PlayerNumber) p;
			PlayerStageStats &pss = ss.m_player[p];
			pss.vpPlayedSteps.push_back( pSteps );
			GAMESTATE->m_pCurSteps[p].Set( pSteps );
			pss.iScore = 100;
			pss.iPossibleDancePoints = 1000;
			pss.iActualDancePoints = 985;

			// Carries the same score and percentage as the stage stats above, along with the
			// fill-in marker. LoadFeats compares these three values, so the made-up record can be
			// found and highlighted.
			HighScore hs;
			hs.m_sName = HighScore::GetFillInMarker( pn );
			hs.m_Grade = GRADE_TIER03;
			hs.m_fPercentDP = pss.GetPercentDancePoints();
			hs.m_iScore = 100;
			hs.m_DateTime = DateTime::GetNow();
			int iPersonal, iMachine;
			// Adds five equal records, so the list has several rows for one stage; LoadFeats
			// highlights the first that matches. The places reported back are not used.
			for( int i = 0; i < 5; ++i )
				PROFILEMAN->AddStepsScore( pSong, pSteps, pn, hs, iPersonal, iMachine );
			PROFILEMAN->AddCategoryScore( pSteps->m_StepsType, RANKING_A, pn, hs, iPersonal, iMachine );
		}
		// Added only after both players' stats are filled in, because push_back stores a copy and
		// later changes to ss would not reach it.
		STATSMAN->m_vPlayedStageStats.push_back( ss );
	}
}

void ScreenNameEntryTraditional::Init()
{
	LOG->Trace( "Init (0)" );
	ScreenWithMenuElements::Init();

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		std::vector<RankingFeat> vFeats;
		GAMESTATE->GetRankingFeats( (PlayerNumber) p, vFeats );
		// Must be set for both players before the next loop, which asks IsEntering to choose
		// between the keyboard and the graphic.
		m_pKeyboard->SetEntering( (PlayerNumber) p, !vFeats.empty() );
		m_iShownFeat[p] = 0;
	}

	LOG->Trace( "Init (1): keyboards" );
	FOREACH_HumanPlayer( pn )
	{
		if( m_pKeyboard->IsEntering( pn ) )
		{
			m_pKeyboard->Load( pn, this );
			continue;
		}
		const CStdString sName = ssprintf( "OutOfRankingP%i", pn + 1 );
		m_pOutOfRanking[pn].reset( ActorUtil::MakeActor( THEME->GetPathG( m_sName + " " + sName ) ) );
		m_pOutOfRanking[pn]->SetName( sName );
		ActorUtil::SetXYAndOnCommand( m_pOutOfRanking[pn].get(), m_sName, this );
		AddChild( m_pOutOfRanking[pn].get() );
	}

	LOG->Trace( "Init (2): feats" );
	FOREACH_HumanPlayer( pn )
		LoadFeats( pn );

	// Starts the cycle; each handling of the message posts the next one.
	PostScreenMessage( SM_ChangeDisplayedFeat, m_fFeatInterval );
	m_pKeyboard->LoadSounds();
	// Sorts once the children made above have been added, so that they all take part.
	SortByDrawOrder();
	LOG->Trace( "Init (Finish)" );
}

// The actor must already have its name, since ActorUtil uses the name to find the actor's position
// and On command among the screen's metrics. Ownership stays with the caller's pointer.
void ScreenNameEntryTraditional::Place( Actor *p )
{
	ActorUtil::SetXYAndOnCommand( p, m_sName, this );
	AddChild( p );
}

// The actors that take turns when the feats change. The banner frame isn't among them and stays
// visible. An actor without a name was left out on purpose by LoadFeats, such as a banner with no
// file, and has no commands to look up.
std::vector<Actor *> ScreenNameEntryTraditional::FeatDisplay::Hideable() const
{
	std::vector<Actor *> v;
	for( Actor *p: std::vector<Actor *>{ pWheel.get(), pBanner.get(), pGrade.get(), pDifficultyIcon.get(), pDifficultyMeter.get(), pPercent.get() } )
		if( p && !p->GetName().empty() )
			v.push_back( p );
	return v;
}

// Goes through the played stages and builds a FeatDisplay for each one that has a song and steps
// for this player. Positions in m_Feats therefore need not match positions in the list of played
// stages.
void ScreenNameEntryTraditional::LoadFeats( PlayerNumber pn )
{
	const int n = pn + 1;
	const bool bCourse = GAMESTATE->IsCourseMode();
	Course *pCourse = GAMESTATE->m_pCurCourse.Get();
	Trail *pTrail = GAMESTATE->m_pCurTrail[pn].Get();
	const int iMaxRecords = PREFSMAN->m_iMaxHighScoresPerListForMachine;
	const CStdString sMarker = HighScore::GetFillInMarker( pn );
	for( const StageStats &ss: STATSMAN->m_vPlayedStageStats )
	{
		const PlayerStageStats &pss = ss.m_player[pn];
		// A stage before a late join has no steps of the player: no feat.
		if( ss.vpPlayedSongs.empty() || ss.vpPlayedSongs[0] == nullptr || pss.vpPlayedSteps.empty() || pss.vpPlayedSteps[0] == nullptr )
			continue;
		Song *pSong = ss.vpPlayedSongs[0];
		Steps *pSteps = pss.vpPlayedSteps[0];
		// In course mode the machine list is found by course and trail, so without both there is
		// nothing to show.
		if( bCourse && ( pCourse == nullptr || pTrail == nullptr ) )
			continue;
		// Songs marked SHOW_NEVER get no feat of their own, but inside a course they don't hide
		// the stage.
		if( pSong->m_SelectionMode == SHOW_NEVER && !bCourse )
			continue;
		const Grade grade = pss.GetGrade();
		const int iScore = pss.iScore;
		const float fPercent = pss.GetPercentDancePoints();

		const HighScoreList &hsl = bCourse ? PROFILEMAN->GetMachineProfile()->GetCourseHighScoreList( pCourse, pTrail )
			: PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( pSong, pSteps );
		// Looks for the player's own record from this stage: it still bears the fill-in marker and
		// has the same percentage and score. Comparing the floats exactly works when the record's
		// value came from the same GetPercentDancePoints calculation. -1 means no row is
		// highlighted, as when the record lies beyond iMaxRecords.
		int iHighlight = -1;
		for( int i = 0; i < (int) hsl.vHighScores.size() && i < iMaxRecords; ++i )
		{
			const HighScore &hs = hsl.vHighScores[i];
			if( hs.m_sName == sMarker && hs.m_fPercentDP == fPercent && hs.m_iScore == iScore )
			{
				iHighlight = i;
				break;
			}
		}

		// Created in place and then filled through the reference. The display holds its actors by
		// pointer, so the addresses given to AddChild don't depend on where the display itself is
		// stored.
		m_Feats[pn].emplace_back();
		FeatDisplay &fd = m_Feats[pn].back();
		fd.pWheel.reset( new HighScoreWheel );
		fd.pWheel->SetName( ssprintf( "WheelP%i", n ) );
		fd.pWheel->Load( hsl, iHighlight );
		Place( fd.pWheel.get() );

		fd.pBanner.reset( new Banner );
		const CStdString sBanner = bCourse ? ( pCourse->HasBanner() ? pCourse->m_sBannerFile : CStdString() ) : pSong->GetBannerPath();
		// Without a file the banner gets no name and isn't placed, and Hideable then passes over
		// it. The grade below is treated the same way when there is no data.
		if( !sBanner.empty() )
		{
			fd.pBanner->Load( sBanner );
			fd.pBanner->SetName( ssprintf( "BannerP%i", n ) );
			Place( fd.pBanner.get() );
		}

		fd.pGrade.reset( new GradeDisplay );
		if( grade != GRADE_NO_DATA )
		{
			fd.pGrade->Load( THEME->GetPathG( m_sName + " grades" ) );
			fd.pGrade->SetGrade( pn, grade );
			fd.pGrade->SetName( ssprintf( "GradeP%i", n ) );
			Place( fd.pGrade.get() );
		}

		fd.pDifficultyIcon.reset( new DifficultyIcon );
		fd.pDifficultyIcon->Load( THEME->GetPathG( m_sName + " DifficultyIcon" ) );
		fd.pDifficultyMeter.reset( new DifficultyMeter );
		fd.pDifficultyMeter->Load( m_sName + ssprintf( " DifficultyMeterP%d", n ) );
		if( bCourse )
		{
			fd.pDifficultyIcon->SetFromTrail( pn, pTrail );
			fd.pDifficultyMeter->SetFromTrail( pTrail );
		}
		else
		{
			fd.pDifficultyIcon->SetFromSteps( pn, pSteps );
			fd.pDifficultyMeter->SetFromSteps( pSteps );
		}
		fd.pDifficultyIcon->SetName( ssprintf( "DifficultyIconP%i", n ) );
		Place( fd.pDifficultyIcon.get() );
		fd.pDifficultyMeter->SetName( ssprintf( "DifficultyMeterP%i", n ) );
		Place( fd.pDifficultyMeter.get() );

		fd.pPercent.reset( new PercentageDisplay );
		fd.pPercent->Load( pn, &pss, "ScreenNameEntryTraditional Percent", false );
		fd.pPercent->SetName( ssprintf( "ScoreP%i", n ) );
		Place( fd.pPercent.get() );

		fd.pBannerFrame.reset( new Sprite );
		fd.pBannerFrame->Load( THEME->GetPathG( m_sName + ssprintf( " banner frame p%i", n ) ) );
		fd.pBannerFrame->SetName( ssprintf( "BannerFrameP%i", n ) );
		Place( fd.pBannerFrame.get() );

		// Only the first feat shows until the feats change.
		if( m_Feats[pn].size() >= 2 )
			for( Actor *p: fd.Hideable() )
			{
				// The first call brings the On command to its end, so that Hide starts from the
				// settled state. The second jumps to the end of Hide, so the later feats aren't
				// seen fading out as the screen opens.
				p->FinishTweening();
				ActorUtil::LoadAndPlayCommand( *p, m_sName, "Hide" );
				p->FinishTweening();
			}
	}
}

void ScreenNameEntryTraditional::Update( float fDeltaTime )
{
	if( m_bFirstUpdate )
		LOG->Trace( "First Update" );
	ScreenNameEntryWheel::Update( fDeltaTime );
}

void ScreenNameEntryTraditional::HandleScreenMessage( ScreenMessage sm )
{
	if( sm != SM_ChangeDisplayedFeat )
	{
		ScreenNameEntryWheel::HandleScreenMessage( sm );
		return;
	}
	LOG->Trace( "ScreenNameEntryTraditional::HandleScreenMessage( %d )", (int) sm );
	ChangeDisplayedFeat();
	// Posted again each time, which keeps the feats changing every m_fFeatInterval seconds while
	// the screen is up.
	PostScreenMessage( SM_ChangeDisplayedFeat, m_fFeatInterval );
}

void ScreenNameEntryTraditional::ChangeDisplayedFeat()
{
	LOG->Trace( "ScreenNameEntryTraditional::ChangeDisplayedFeat" );
	FOREACH_HumanPlayer( pn )
	{
		const int iCount = (int) m_Feats[pn].size();
		// One feat stays on show, and a count of 0 must not reach the modulo below.
		if( iCount < 2 )
			continue;
		// Wraps around: with three feats the index goes 0, 1, 2 and back to 0.
		const int iNext = ( m_iShownFeat[pn] + 1 ) % iCount;
		for( Actor *p: m_Feats[pn][m_iShownFeat[pn]].Hideable() )
			ActorUtil::LoadAndPlayCommand( *p, m_sName, "Hide" );
		for( Actor *p: m_Feats[pn][iNext].Hideable() )
			ActorUtil::LoadAndPlayCommand( *p, m_sName, "Unhide" );
		// Updated only after the old index has been used to hide the previous set.
		m_iShownFeat[pn] = iNext;
		m_Feats[pn][iNext].pWheel->Scroll();
	}
}

// Takes the name by value, so trimming doesn't touch the caller's copy. A name made only of blanks
// is stored as an empty string.
void ScreenNameEntryTraditional::StoreName( PlayerNumber pn, CStdString sName )
{
	sName.Trim();
	// Names are kept upper case, as the bundled blacklist is.
	sName.MakeUpper();
	GAMESTATE->StoreRankingName( pn, sName );
}

void ScreenNameEntryTraditional::EndScreen()
{
	ScreenNameEntryWheel::EndScreen();
	// Only players who aren't entering a name have this graphic, so the pointer is tested first.
	FOREACH_HumanPlayer( pn )
		if( m_pOutOfRanking[pn] )
			ActorUtil::OffCommand( *m_pOutOfRanking[pn], m_sName );
}
