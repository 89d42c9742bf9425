/*
 * Builds the results screen: it picks the statistics to show, grades them and turns them into
 * actors placed by the theme's metrics. Init sets the order: type, shown statistics, grades, the
 * commit of the scores, and then the areas, which display what the earlier steps left in the
 * members. The area loaders make their actors directly or through AddGraphic and AddText, and each
 * actor passes through AddOwned. AddOwned files an actor under the last entry of m_vAreas, so an
 * area's entry must be pushed before its actors are made. TweenOffAreas later walks the same lists
 * to run the Off commands.
 */
#include "core/global.h"
#include "results/ScreenEvaluation.h"
#include "actors/ActorUtil.h"
#include "actors/Sprite.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "input/LightsManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/Trail.h"
#include "themes/ThemeManager.h"
#include "widgets/Banner.h"
#include "widgets/ComboGraph.h"
#include "widgets/DifficultyIcon.h"
#include "widgets/DifficultyMeter.h"
#include "widgets/GradeDisplay.h"
#include "widgets/GraphDisplay.h"
#include "widgets/PercentageDisplay.h"
#include <cmath>

REGISTER_SCREEN_CLASS( ScreenEvaluation );
// Init posts this to the screen itself with a delay of 1.5 seconds.
AutoScreenMessage( SM_AddBonus );

// The index is shared by three things in LoadLines: this name, the frame of the "judge labels"
// graphic and the case that picks the value. Reordering one without the others pairs a label with
// the wrong number. The names also form the metrics ("ShowPerfect") and actor names
// ("PerfectLabel", "PerfectNumberP1").
static const char *const JUDGE_LINE_NAMES[ScreenEvaluation::NUM_JUDGE_LINES] = {
	"Marvelous", "Perfect", "Great", "Good", "Boo", "Miss", "OK", "MaxCombo", "TotalError" };
// Runs parallel to STATS_LINE_CATEGORIES: entry i of one names the line whose counts come from
// entry i of the other.
static const char *const STATS_LINE_NAMES[ScreenEvaluation::NUM_STATS_LINES] = { "Jumps", "Holds", "Mines", "Hands", "Rolls" };
static const RadarCategory STATS_LINE_CATEGORIES[ScreenEvaluation::NUM_STATS_LINES] = {
	RADAR_JUMPS, RADAR_HOLDS, RADAR_MINES, RADAR_HANDS, RADAR_ROLLS };

// The width is a minimum, filled with spaces on the left: 1234 in a width of 9 gives five spaces
// and then the digits. A longer number is printed whole and widens the text.
CStdString ScreenEvaluation::FormatScore( int64_t iScore, int iWidth )
{
	// A score of 0 is shown as 0: printed with a precision of 0 (no digits
	// for 0) a failed stage's SCORE and TOTAL SCORE read as empty rows.
	return ssprintf( "%*lld", iWidth, (long long) iScore );
}

// Puts the per-player results into their "nothing earned" state, so a player whom the later steps
// pass over has defined values. In test mode the made-up statistics must be in place here, because
// Init starts by committing and reading them.
ScreenEvaluation::ScreenEvaluation( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenEvaluation::ScreenEvaluation" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_Grade[p] = GRADE_FAILED;
		// Record indices count from 0, so -1 is what stands for no record; LoadRecordGraphics
		// tests for exactly this value.
		m_iPersonalRecord[p] = m_iMachineRecord[p] = -1;
		m_RankingCategory[p] = RANKING_INVALID;
		m_PerDifficultyAward[p] = PER_DIFFICULTY_AWARD_INVALID;
		m_PeakComboAward[p] = PEAK_COMBO_AWARD_INVALID;
	}
	if( PREFSMAN->m_bScreenTestMode )
		FillTestData();
}

ScreenEvaluation::~ScreenEvaluation()
{
	LOG->Trace( "ScreenEvaluation::~ScreenEvaluation" );
}

// Made-up results so that the screen can be looked at without playing. A
// library without songs, courses or charts leaves those parts out.
void ScreenEvaluation::FillTestData()
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		PROFILEMAN->LoadFirstAvailableProfile( (PlayerNumber) p );
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "versus" ) );
	// A reference, so the made-up values go straight into the live current-stage statistics that
	// Init later copies into m_ShownStats.
	StageStats &ss = STATSMAN->m_CurStageStats;
	ss.playMode = GAMESTATE->m_PlayMode;
	ss.pStyle = GAMESTATE->GetCurrentStyle();
	ss.StageType = 1;
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;

	Song *pSong = SONGMAN ? SONGMAN->GetRandomSong() : nullptr;
	Course *pCourse = SONGMAN ? SONGMAN->GetRandomCourse() : nullptr;
	// This only warns. The code below tests the song, the course and the chart separately, so a
	// library with songs but no courses still gets its song and chart.
	if( pSong == nullptr || pCourse == nullptr || pSong->GetAllSteps().empty() )
		LOG->Warn( "ScreenEvaluation test data: no %s; the banner, difficulty and records are left out",
			pSong == nullptr ? "song" : pCourse == nullptr ? "course" : "chart in the song" );
	GAMESTATE->m_pCurSong.Set( pSong );
	if( pSong )
	{
		ss.vpPlayedSongs.push_back( pSong );
		ss.vpPossibleSongs.push_back( pSong );
	}
	GAMESTATE->m_pCurCourse.Set( pCourse );
	GAMESTATE->m_iCurrentStageIndex = 0;
	std::vector<Trail *> vTrails;
	if( pCourse )
		pCourse->GetAllTrails( vTrails );

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		PlayerOptions &po = GAMESTATE->m_pPlayerState[p]->m_PlayerOptions;
		if( rand() % 2 )
			po.m_bTransforms[PlayerOptions::Echo] = true;
		GAMESTATE->JoinPlayer( pn );
		// The emptiness test guards the [0]: a song can exist without having a chart.
		Steps *pSteps = pSong && !pSong->GetAllSteps().empty() ? pSong->GetAllSteps()[0] : nullptr;
		GAMESTATE->m_pCurSteps[p].Set( pSteps );
		GAMESTATE->m_pCurTrail[p].Set( vTrails.empty() ? nullptr : vTrails[0] );
		// Player 1's chart is listed as played for both players. The first pass of the loop has
		// already set it by the time player 2's pass reads it.
		Steps *pFirst = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
		if( pFirst )
		{
			ss.m_player[p].vpPlayedSteps.push_back( pFirst );
			ss.m_player[p].vpPossibleSteps.push_back( pFirst );
		}
		po.m_fScrollSpeed = 2.0f;
		po.ChooseRandomModifiers();
		(void) pn;
	}
	for( float f = 0; f < 100; f += 1.0f )
	{
		// A sawtooth that climbs from 0 to 1 four times over the 100 steps, starting at 0.3: step
		// 17 gives 0.68 + 0.3 = 0.98, and step 18 passes 1 and wraps to 0.02. Player 2 gets the
		// mirror image, 0.7 at the start, so the two graphs are easy to tell apart.
		const float fP1 = fmodf( f / 100 * 4 + 0.3f, 1.0f );
		ss.m_player[PLAYER_1].SetLifeRecordAt( fP1, f, TNS_NONE );
		ss.m_player[PLAYER_2].SetLifeRecordAt( 1 - fP1, f, TNS_NONE );
	}
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		PlayerStageStats &pss = ss.m_player[p];
		// 0, 1 or 2 points out of 2, so the percentage comes out as 0, 50 or 100.
		pss.iActualDancePoints = rand() % 3;
		pss.iPossibleDancePoints = 2;
		const int aiCombos[] = { 0, 1, 50, 250 };
		const float afSeconds[] = { 0, 1, 25, 100 };
		for( int i = 0; i < 4; ++i )
		{
			// UpdateComboList takes the combo from iCurCombo, so the value is set before each
			// call. The times rise from 0 to 100, and the optional fifth combo below follows at
			// 110.
			pss.iCurCombo = aiCombos[i];
			pss.UpdateComboList( afSeconds[i], false );
		}
		if( rand() % 2 )
		{
			// Anything from 0 to 10999, so that combos of up to five digits get tried against the
			// layout.
			pss.iCurCombo = rand() % 11000;
			pss.UpdateComboList( 110, false );
		}
		if( rand() % 5 == 0 )
			pss.bFailedEarlier = true;
		pss.iTapNoteScores[TNS_MARVELOUS] = rand() % 3;
		pss.iTapNoteScores[TNS_PERFECT] = rand() % 3;
		pss.iTapNoteScores[TNS_GREAT] = rand() % 3;
		pss.iPossibleGradePoints = 4 * PREFSMAN->m_iGradeWeightMarvelous;
		// Spreads the value between 90 and 580 seconds. The 1.0f makes the addition a float one;
		// in int, RAND_MAX + 1 can overflow.
		pss.fLifeRemainingSeconds = 90 + 490 * ( rand() / ( RAND_MAX + 1.0f ) );
	}
	// LoadScoreAreas sums this list for the total score, so stages left in it would be added to
	// the made-up result.
	STATSMAN->m_vPlayedStageStats.clear();
}

// The order matters. The type decides which statistics are shown, the grades are taken from those
// statistics, and CommitScores must come before LoadAreas, because LoadRecordGraphics reads the
// record indices and awards. Children are sorted by draw order once the areas have added theirs.
void ScreenEvaluation::Init()
{
	LOG->Trace( "ScreenEvaluation::Init()" );
	GAMESTATE->CommitStageStats();
	ScreenWithMenuElements::Init();
	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_MENU );

	m_bFailed = STATSMAN->m_CurStageStats.AllFailed();
	m_bSavedScreenshot[PLAYER_1] = m_bSavedScreenshot[PLAYER_2] = false;

	// The comparison ignores case. A theme that names any other type stops the program here, so
	// the code below can rely on m_Type being one of the three.
	const CStdString sType = THEME->GetMetric( m_sName, "Type" );
	if( sType.CompareNoCase( "stage" ) == 0 )
		m_Type = stage;
	else if( sType.CompareNoCase( "summary" ) == 0 )
		m_Type = summary;
	else if( sType.CompareNoCase( "course" ) == 0 )
		m_Type = course;
	else
		RageFatalError( "Unknown evaluation type \"%s\"", sType.c_str() );

	STATSMAN->CalcAccumStageStats();
	// Both branches fill the screen's own copy, so later changes to the current stage's statistics
	// do not reach m_ShownStats.
	if( m_Type == summary )
		STATSMAN->GetFinalEvalStageStats( m_ShownStats );
	else
		m_ShownStats = STATSMAN->m_CurStageStats;
	LOG->Trace( "total error: %i, %i", m_ShownStats.m_player[PLAYER_1].iStepTimingSum, m_ShownStats.m_player[PLAYER_2].iStepTimingSum );

	// A summary keeps only stages someone passed: with none kept, the game
	// was failed, which is not the grade of no notes at all.
	const bool bNothingPassed = m_Type == summary && m_ShownStats.vpPlayedSongs.empty();
	// Only enabled players are graded; the others keep the GRADE_FAILED set in the constructor.
	FOREACH_EnabledPlayer( p )
		m_Grade[p] = bNothingPassed ? GRADE_FAILED : m_ShownStats.m_player[p].GetGrade();
	ApplyGradeBonus();

	CommitScores();
	// Course and summary screens never try for an extra stage, even when one has been earned.
	m_bTryExtraStage = GAMESTATE->HasEarnedExtraStage() && m_Type == stage;

	LoadSounds();
	LoadAreas();
	PlayAnnouncer();
	SortByDrawOrder();
	// Restarted after the loading, so that the time spent on it does not count against the start
	// times of the sound sequences.
	m_timerSoundSequences.Touch();
	// Cleared only now because LoadBannerArea has to ask about disqualification first; clearing it
	// before LoadAreas could lose the "disqualified" graphic.
	FOREACH_EnabledPlayer( p )
		GAMESTATE->m_bDisqualifiedFlag[p] = false;
	PostScreenMessage( SM_AddBonus, 1.5f );
}

// Takes ownership of p: m_vOwned will delete it, while the area lists hold plain pointers. The
// name has to be set before the position and On command are looked up, since those metrics are
// found by the actor's name. Anything that the On command should be able to override, such as a
// colour, must be set on the actor before this call.
void ScreenEvaluation::AddOwned( Actor *p, const CStdString &sName )
{
	m_vOwned.emplace_back( p );
	p->SetName( sName );
	ActorUtil::SetXYAndOnCommand( p, m_sName, this );
	AddChild( p );
	// The most recently pushed area gets the actor. With no area pushed yet, the actor is still
	// owned and drawn but receives no Off command from TweenOffAreas.
	if( !m_vAreas.empty() )
		m_vAreas.back().vpActors.push_back( p );
}

// Names are not unique, and the earliest loaded actor wins. "GradeP1" is used for both the
// GradeDisplay and the grade graphic, and this gives the GradeDisplay because LoadPlayerAreas adds
// it first. The screen keeps ownership of the result.
Actor *ScreenEvaluation::GetOwned( const CStdString &sName ) const
{
	for( const std::unique_ptr<Actor> &p: m_vOwned )
		if( p->GetName() == sName )
			return p.get();
	return nullptr;
}

// The graphic is looked up as the screen's name, a space and the element. With bStopAnimating the
// sprite stays on one frame, which callers rely on when they choose that frame with SetState. The
// returned pointer is borrowed, as AddOwned has already taken ownership.
Actor *ScreenEvaluation::AddGraphic( const CStdString &sElement, const CStdString &sName, bool bStopAnimating )
{
	Actor *p = ActorUtil::MakeActor( THEME->GetPathG( m_sName + " " + sElement ) );
	if( bStopAnimating )
		p->EnableAnimation( false );
	AddOwned( p, sName );
	return p;
}

// PLAYER_INVALID for pnColor leaves the font's own colour; otherwise the player's common colour is
// used, "ColorP1" for player number 0. Colour and text are set before AddOwned, so they are in
// place when the On command starts.
BitmapText *ScreenEvaluation::AddText( const CStdString &sFont, const CStdString &sName, const CStdString &sText, PlayerNumber pnColor )
{
	BitmapText *p = new BitmapText;
	p->LoadFromFont( THEME->GetPathF( m_sName + " " + sFont ) );
	p->SetShadowLength( 0 );
	if( pnColor != PLAYER_INVALID )
		p->SetDiffuse( THEME->GetMetricC( "Common", ssprintf( "ColorP%d", pnColor + 1 ) ) );
	p->SetText( sText );
	AddOwned( p, sName );
	return p;
}

// Loads the areas in a fixed order, which is also the order in which TweenOffAreas reaches them.
void ScreenEvaluation::LoadAreas()
{
	auto Area = [this]( const CStdString &sShow ) {
		// The entry is pushed before the metric is read, so a hidden area leaves an empty list
		// behind, which TweenOffAreas passes over.
		m_vAreas.push_back( { sShow, {} } );
		return sShow.empty() || THEME->GetMetricB( m_sName, sShow );
	};
	if( Area( "ShowBannerArea" ) )
		LoadBannerArea();
	LoadPlayerAreas();
	LoadLines();
	LoadScoreAreas();
	// The record graphics belong to no Show metric of an area. Without this new entry AddOwned
	// would file them under "ShowTimeArea".
	m_vAreas.push_back( { CStdString(), {} } );
	LoadRecordGraphics();
}

// A summary shows one small banner per played song and returns early, so it has no stage graphic,
// difficulty, modifiers or disqualified mark. Stage and course screens show one large banner, with
// the difficulty taken from the chart for a stage and from the trail for a course.
void ScreenEvaluation::LoadBannerArea()
{
	const float fWidth = THEME->GetMetricF( m_sName, "BannerWidth" ), fHeight = THEME->GetMetricF( m_sName, "BannerHeight" );
	if( m_Type == summary )
	{
		// Songs past MAX_SMALL_BANNERS are dropped: with seven played, the first five get a
		// banner.
		for( int i = 0; i < (int) m_ShownStats.vpPlayedSongs.size() && i < MAX_SMALL_BANNERS; ++i )
		{
			Banner *pBanner = new Banner;
			pBanner->LoadFromSong( m_ShownStats.vpPlayedSongs[i] );
			pBanner->ScaleToClipped( fWidth, fHeight );
			AddOwned( pBanner, ssprintf( "SmallBanner%d", i + 1 ) );
			// The frame deliberately shares its banner's name, so both read the same position and
			// commands from the metrics.
			AddGraphic( "banner frame", ssprintf( "SmallBanner%d", i + 1 ) );
		}
		return;
	}
	Banner *pBanner = new Banner;
	if( m_Type == stage )
		pBanner->LoadFromSong( GAMESTATE->m_pCurSong.Get() );
	else
		pBanner->LoadFromCourse( GAMESTATE->m_pCurCourse.Get() );
	pBanner->ScaleToClipped( fWidth, fHeight );
	AddOwned( pBanner, "LargeBanner" );
	AddGraphic( "banner frame", "LargeBannerFrame" );
	AddGraphic( "stage " + StageToString( GAMESTATE->GetCurrentStage() ), "Stage" );

	FOREACH_EnabledPlayer( p )
	{
		const int n = p + 1;
		DifficultyIcon *pIcon = new DifficultyIcon;
		pIcon->Load( THEME->GetPathG( m_sName + " difficulty icons" ) );
		DifficultyMeter *pMeter = new DifficultyMeter;
		// The meter's own layout comes from the fixed "ScreenEvaluation" group, whatever this
		// screen is called, while AddOwned places the meter by m_sName. The percentage display is
		// set up the same way.
		pMeter->Load( ssprintf( "ScreenEvaluation DifficultyMeterP%d", n ) );
		if( m_Type == stage )
		{
			pIcon->SetFromSteps( p, GAMESTATE->m_pCurSteps[p].Get() );
			pMeter->SetFromSteps( GAMESTATE->m_pCurSteps[p].Get() );
		}
		else
		{
			pIcon->SetFromTrail( p, GAMESTATE->m_pCurTrail[p].Get() );
			pMeter->SetFromTrail( GAMESTATE->m_pCurTrail[p].Get() );
		}
		AddOwned( pIcon, ssprintf( "DifficultyIconP%d", n ) );
		AddOwned( pMeter, ssprintf( "DifficultyMeterP%d", n ) );
		std::vector<CStdString> asMods;
		GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.GetThemedMods( asMods );
		AddText( "PlayerOptions", ssprintf( "PlayerOptionsP%d", n ), JoinStrings( THEME->GetMetric( m_sName, "PlayerOptionsSeparator" ), asMods ),
			PLAYER_INVALID );
		if( GAMESTATE->IsDisqualifiedOrFlagged( p ) )
			AddGraphic( "disqualified", ssprintf( "DisqualifiedP%d", n ) );
	}
}

// Each area pushes its entry, tests its metric and only then loads anything. The graphics of a
// switched-off area are therefore not looked up, and a theme that hides the area need not supply
// them.
void ScreenEvaluation::LoadPlayerAreas()
{
	auto Area = [this]( const CStdString &sShow ) {
		m_vAreas.push_back( { sShow, {} } );
		return THEME->GetMetricB( m_sName, sShow );
	};
	if( Area( "ShowGraphArea" ) )
		FOREACH_EnabledPlayer( p )
		{
			const int n = p + 1;
			AddGraphic( ssprintf( "graph frame p%d", n ), ssprintf( "GraphFrameP%d", n ) );
			GraphDisplay *pGraph = new GraphDisplay;
			const bool bColorize = THEME->GetMetricB( m_sName, "ColorizeLifeGraph" );
			// The three extra graph graphics are looked up only when the graph is colorized;
			// otherwise the paths stay empty.
			auto Path = [&]( const char *sz ) { return bColorize ? THEME->GetPathG( m_sName + ssprintf( " LifeGraph %s p%i", sz, n ) ) : CStdString(); };
			pGraph->Load( THEME->GetPathG( m_sName + ssprintf( " LifeGraph p%i", n ) ), THEME->GetMetricF( m_sName, "LifeGraphStartHeight" ),
				THEME->GetPathG( m_sName + " JustBarely" ), bColorize, Path( "FFC" ), Path( "FEC" ), Path( "FGC" ) );
			pGraph->ShowLifeRecord( m_ShownStats, m_ShownStats.m_player[p], THEME->GetPathG( m_sName + " SongBoundary" ) );
			AddOwned( pGraph, ssprintf( "LifeGraphP%i", n ) );
		}
	if( Area( "ShowComboArea" ) )
		FOREACH_EnabledPlayer( p )
		{
			ComboGraph *pGraph = new ComboGraph;
			// Named before it loads: its numbers take their commands from
			// the graph's own group.
			pGraph->SetName( ssprintf( "ComboGraphP%i", p + 1 ) );
			pGraph->Load( m_sName, ssprintf( "ComboGraph p%i", p + 1 ), m_ShownStats, m_ShownStats.m_player[p] );
			AddOwned( pGraph, ssprintf( "ComboGraphP%i", p + 1 ) );
		}
	if( Area( "ShowGradeArea" ) )
		FOREACH_EnabledPlayer( p )
		{
			const int n = p + 1;
			AddGraphic( ssprintf( "grade frame p%d", n ), ssprintf( "GradeFrameP%d", n ) );
			GradeDisplay *pGrade = new GradeDisplay;
			pGrade->Load( THEME->GetPathG( m_sName + " grades" ) );
			pGrade->SetGrade( p, m_Grade[p] );
			if( THEME->GetMetricB( m_sName, "SpinGrades" ) )
				pGrade->StartSpin();
			// A borrowed pointer; m_vOwned deletes the display. It stays null when the grade area
			// is hidden or the player is not enabled, so users of GetGradeDisplay must check it.
			m_pGradeDisplay[p] = pGrade;
			AddOwned( pGrade, ssprintf( "GradeP%d", n ) );
			AddGraphic( "grade " + GradeToString( m_Grade[p] ), ssprintf( "GradeP%d", n ) );
		}
	if( Area( "ShowPointsArea" ) )
		FOREACH_EnabledPlayer( p )
		{
			const int n = p + 1;
			AddGraphic( ssprintf( "percent frame p%d", n ), ssprintf( "PercentFrameP%d", n ) );
			PercentageDisplay *pPercent = new PercentageDisplay;
			pPercent->SetName( ssprintf( "PercentP%d", n ) );
			// The summary's percentage is that of the summed statistics its
			// grade and lines show, not the last stage's.
			PlayerStageStats &pss = m_Type == summary ? m_ShownStats.m_player[p] : STATSMAN->m_CurStageStats.m_player[p];
			// The display is given a pointer, which is why pss is a reference into long-lived
			// statistics and not a local copy. In a summary it points into m_ShownStats, which is
			// declared before m_vOwned and so is destroyed after the actors.
			pPercent->Load( p, &pss, "ScreenEvaluation Percent", true );
			AddOwned( pPercent, ssprintf( "PercentP%d", n ) );
		}
	if( Area( "ShowBonusArea" ) )
		FOREACH_EnabledPlayer( p )
		{
			const int n = p + 1;
			const PlayerStageStats &pss = m_ShownStats.m_player[p];
			AddGraphic( ssprintf( "bonus frame p%d", n ), ssprintf( "BonusFrameP%d", n ) );
			for( int i = 0; i < NUM_SHOWN_RADAR_CATEGORIES; ++i )
			{
				const RadarCategory rc = (RadarCategory) i;
				Actor *pPossible = ActorUtil::MakeActor( THEME->GetPathG( m_sName + ssprintf( " bar possible p%d", n ) ) );
				pPossible->SetWidth( pPossible->GetUnzoomedWidth() * pss.radarPossible[rc] );
				AddOwned( pPossible, ssprintf( "BarPossible%dP%d", i + 1, n ) );
				Actor *pActual = ActorUtil::MakeActor( THEME->GetPathG( m_sName + ssprintf( " bar actual p%d", n ) ) );
				pActual->SetWidth( pPossible->GetUnzoomedWidth() * pss.radarActual[rc] );
				// The test keeps a possible bar of zero width from causing a division by zero; the
				// trace then reports 0 percent.
				LOG->Trace( "Radar bar %d of 5 - %f percent", i,
					pPossible->GetUnzoomedWidth() > 0 ? 100 * pActual->GetUnzoomedWidth() / pPossible->GetUnzoomedWidth() : 0.0f );
				AddOwned( pActual, ssprintf( "BarActual%dP%d", i + 1, n ) );
				// Slightly below 1, so a full bar still counts when float rounding leaves it just
				// short. The command runs after AddOwned and so comes on top of the On command.
				if( pss.radarActual[rc] > 0.99999f )
					pActual->RunCommands( THEME->GetMetricA( m_sName, "BarActualMaxCommand" ) );
			}
		}
	if( Area( "ShowSurvivedArea" ) )
		FOREACH_EnabledPlayer( p )
		{
			const int n = p + 1;
			const PlayerStageStats &pss = m_ShownStats.m_player[p];
			AddGraphic( ssprintf( "survived frame p%d", n ), ssprintf( "SurvivedFrameP%d", n ) );
			// A failed player's last song is counted in iSongsPlayed but was not survived: five
			// played with a failure shows "04", without one "05".
			AddText( "stage", ssprintf( "SurvivedNumberP%d", n ), ssprintf( "%02d", pss.iSongsPlayed - ( pss.bFailed ? 1 : 0 ) ), PLAYER_INVALID );
		}
	if( Area( "ShowWinArea" ) )
		FOREACH_EnabledPlayer( p )
		{
			const int n = p + 1;
			AddGraphic( ssprintf( "win frame p%d", n ), ssprintf( "WinFrameP%d", n ) );
			Actor *pWin = AddGraphic( ssprintf( "win p%d 1x3", n ), ssprintf( "WinP%d", n ), true );
			// The sheet has three frames, and the stage result's number picks one directly, so the
			// frame order has to match the order of the result values.
			pWin->SetState( (int) GAMESTATE->GetStageResult( p ) );
		}
}

// Judgment lines share one label graphic with a frame per line, while each stats line has a label
// graphic of its own. A skipped line leaves the numbering of the others alone: without Marvelous,
// Perfect still uses frame 1.
void ScreenEvaluation::LoadLines()
{
	for( int i = 0; i < NUM_JUDGE_LINES; ++i )
	{
		const CStdString sLine = JUDGE_LINE_NAMES[i];
		m_vAreas.push_back( { "Show" + sLine, {} } );
		if( i == 0 && !GAMESTATE->IsMarvelousTimingOn() )
			continue;
		if( !THEME->GetMetricB( m_sName, "Show" + sLine ) )
			continue;
		Actor *pLabel = AddGraphic( "judge labels", sLine + "Label", true );
		pLabel->SetState( i );
		FOREACH_EnabledPlayer( p )
		{
			const PlayerStageStats &pss = m_ShownStats.m_player[p];
			int iValue = 0;
			switch( i )
			{
			case 0: iValue = pss.iTapNoteScores[TNS_MARVELOUS]; break;
			case 1: iValue = pss.iTapNoteScores[TNS_PERFECT]; break;
			case 2: iValue = pss.iTapNoteScores[TNS_GREAT]; break;
			case 3: iValue = pss.iTapNoteScores[TNS_GOOD]; break;
			case 4: iValue = pss.iTapNoteScores[TNS_BOO]; break;
			case 5: iValue = pss.iTapNoteScores[TNS_MISS]; break;
			case 6: iValue = pss.iHoldNoteScores[HNS_OK]; break;
			case 7: iValue = pss.GetMaxCombo().cnt; break;
			case 8: iValue = pss.iStepTimingSum; break;
			}
			// The widths are minimums that line up the digits: 25 in four characters becomes two
			// spaces and "25". The combo's width comes from the theme, and a number too long for
			// its width is not cut.
			const int iWidth = i == 7 ? THEME->GetMetricI( m_sName, "MaxComboNumDigits" ) : 4;
			AddText( "judge", sLine + ssprintf( "NumberP%d", p + 1 ), ssprintf( "%*d", iWidth, iValue ), p );
		}
	}
	for( int i = 0; i < NUM_STATS_LINES; ++i )
	{
		const CStdString sLine = STATS_LINE_NAMES[i];
		m_vAreas.push_back( { "Show" + sLine, {} } );
		if( !THEME->GetMetricB( m_sName, "Show" + sLine ) )
			continue;
		AddGraphic( "label " + sLine, sLine + "Label", true );
		FOREACH_EnabledPlayer( p )
		{
			const PlayerStageStats &pss = m_ShownStats.m_player[p];
			const RadarCategory rc = STATS_LINE_CATEGORIES[i];
			// Radar values are floats, so they are rounded, not truncated: an 11.9999 shows as 12.
			// With 12 of 15 the text reads " 12/ 15", each count padded to three characters.
			AddText( "stats", sLine + ssprintf( "TextP%d", p + 1 ),
				ssprintf( "%3d/%3d", (int) lroundf( pss.radarActual[rc] ), (int) lroundf( pss.radarPossible[rc] ) ), p );
		}
	}
}

void ScreenEvaluation::LoadScoreAreas()
{
	m_vAreas.push_back( { "ShowScoreArea", {} } );
	if( THEME->GetMetricB( m_sName, "ShowScoreArea" ) )
	{
		AddGraphic( "score label", "ScoreLabel" );
		FOREACH_EnabledPlayer( p )
		{
			// Logged so a run's shown score can be checked against a replay's.
			LOG->Trace( "ScreenEvaluation: P%d's score %d", p + 1, m_ShownStats.m_player[p].iScore );
			// Kept so that the number's text can be changed after loading. It is null when the
			// score area is hidden, and m_vOwned owns the actor.
			m_pScoreNumber[p] = AddText( "score", ssprintf( "ScoreNumberP%d", p + 1 ), FormatScore( m_ShownStats.m_player[p].iScore, 9 ), p );
		}
	}
	m_vAreas.push_back( { "ShowTotalScoreArea", {} } );
	if( THEME->GetMetricB( m_sName, "ShowTotalScoreArea" ) )
	{
		AddGraphic( "totalscore label", "TotalScoreLabel" );
		FOREACH_EnabledPlayer( p )
		{
			// Event mode has no stage limit: the sum can pass what an int holds.
			int64_t iTotal = 0;
			// The total runs over the list of played stages and not over m_ShownStats, so it means
			// the same on a stage screen as on a summary. Three stages of 1000000 give 3000000,
			// padded to 11 characters.
			for( const StageStats &ss: STATSMAN->m_vPlayedStageStats )
				iTotal += ss.m_player[p].iScore;
			AddText( "totalscore", ssprintf( "TotalScoreNumberP%d", p + 1 ), FormatScore( iTotal, 11 ), p );
		}
	}
	m_vAreas.push_back( { "ShowTimeArea", {} } );
	if( THEME->GetMetricB( m_sName, "ShowTimeArea" ) )
	{
		AddGraphic( "time label", "TimeLabel" );
		FOREACH_EnabledPlayer( p )
			AddText( "time", ssprintf( "TimeNumberP%d", p + 1 ), SecondsToMMSSMsMs( m_ShownStats.m_player[p].fAliveSeconds ), p );
	}
}

// Needs the results of CommitScores. The graphics are numbered from 1 while the indices start at
// 0, so index 0 loads "MachineRecord 01", and the theme needs a graphic for each rank that can
// occur. A player can get both a machine and a personal record.
void ScreenEvaluation::LoadRecordGraphics()
{
	FOREACH_EnabledPlayer( p )
	{
		const int n = p + 1;
		if( m_iMachineRecord[p] != -1 )
			AddGraphic( ssprintf( "MachineRecord %02d", m_iMachineRecord[p] + 1 ), ssprintf( "MachineRecordP%d", n ), true );
		if( m_iPersonalRecord[p] != -1 )
			AddGraphic( ssprintf( "PersonalRecord %02d", m_iPersonalRecord[p] + 1 ), ssprintf( "PersonalRecordP%d", n ), true );
		if( THEME->GetMetricB( m_sName, "ShowPerDifficultyAward" ) && m_PerDifficultyAward[p] != PER_DIFFICULTY_AWARD_INVALID )
			AddGraphic( "PerDifficultyAward " + PerDifficultyAwardToString( m_PerDifficultyAward[p] ), ssprintf( "PerDifficultyAwardP%d", n ) );
		if( THEME->GetMetricB( m_sName, "ShowPeakComboAward" ) && m_PeakComboAward[p] != PEAK_COMBO_AWARD_INVALID )
			AddGraphic( "PeakComboAward " + PeakComboAwardToString( m_PeakComboAward[p] ), ssprintf( "PeakComboAwardP%d", n ) );
	}
}

// Only starts the Off commands. The actors stay owned by m_vOwned and remain children of the
// screen, so they can finish tweening.
void ScreenEvaluation::TweenOffAreas()
{
	for( const Area &a: m_vAreas )
		for( Actor *p: a.vpActors )
		{
			ActorUtil::OffCommand( *p, m_sName );
			// The percentage display tweens its own texts off too.
			if( PercentageDisplay *pPercent = dynamic_cast<PercentageDisplay *>( p ) )
				pPercent->TurnOff();
		}
}
