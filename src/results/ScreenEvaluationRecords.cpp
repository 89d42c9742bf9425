// The commit of the results into the profiles, the awards and the
// screenshot a player saves into the profile.
#include "core/global.h"
#include "results/ScreenEvaluation.h"
#include "charts/Style.h"
#include "core/DateTime.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "crypto/CryptManager.h"
#include "gamestate/GameState.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/PlayerState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/Screenshot.h"
#include "gamestate/StatsManager.h"
#include "input/CodeDetector.h"
#include "input/MemoryCardManager.h"

// While no function has been set, TakeScreenshot works with an empty file name and adds no entry
// to the profile's list.
static ScreenEvaluation::SaveScreenshotFn g_pfnSaveScreenshot = nullptr;
void ScreenEvaluation::SetSaveScreenshotFn( SaveScreenshotFn pfn ) { g_pfnSaveScreenshot = pfn; }

// Builds the record from m_ShownStats, the figures this screen shows. The name is a placeholder
// made from the player's number, "#P1#" for pn 0, as no name has been entered yet. CommitScores
// keeps the result in m_HighScore and compares it with the machine list's entries to find the
// player's place.
HighScore ScreenEvaluation::MakeHighScore( PlayerNumber pn ) const
{
	const PlayerStageStats &pss = m_ShownStats.m_player[pn];
	HighScore hs;
	hs.m_sName = ssprintf( "#P%d#", pn + 1 );
	hs.m_Grade = pss.GetGrade();
	hs.m_iScore = pss.iScore;
	hs.m_fPercentDP = pss.GetPercentDancePoints();
	hs.m_fSurviveSeconds = pss.fAliveSeconds;
	hs.m_sModifiers = GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions.GetString();
	hs.m_DateTime = DateTime::GetNow();
	// For a player without a persistent profile the guid keeps the value a new HighScore starts
	// with.
	if( PROFILEMAN->IsPersistentProfile( pn ) )
		hs.m_sPlayerGuid = PROFILEMAN->GetProfile( pn )->m_sGuid;
	hs.m_sMachineGuid = PROFILEMAN->GetMachineProfile()->m_sGuid;
	// atoi gives 0 when the text does not begin with a number.
	hs.m_iProductID = atoi( PREFSMAN->m_sProductID.Get().c_str() );
	for( int i = 0; i < NUM_TAP_NOTE_SCORES; ++i )
		hs.m_iTapNoteScores[i] = pss.iTapNoteScores[i];
	for( int i = 0; i < NUM_HOLD_NOTE_SCORES; ++i )
		hs.m_iHoldNoteScores[i] = pss.iHoldNoteScores[i];
	hs.m_RadarValues = pss.radarActual;
	hs.m_fLifeRemainingSeconds = pss.fLifeRemainingSeconds;
	return hs;
}

// The machine list the player's record went into; null when the thing it
// belongs to is missing.
const HighScoreList *ScreenEvaluation::MachineList( PlayerNumber pn ) const
{
	const Profile *pMachine = PROFILEMAN->GetMachineProfile();
	switch( m_Type )
	{
	case stage:
		if( GAMESTATE->m_pCurSong.Get() == nullptr || GAMESTATE->m_pCurSteps[pn].Get() == nullptr )
			return nullptr;
		// The address of an object handed out by reference: the caller must not free it.
		return &pMachine->GetStepsHighScoreList( GAMESTATE->m_pCurSong.Get(), GAMESTATE->m_pCurSteps[pn].Get() );
	case summary:
		// CommitScores' summary case sets the category just before it adds the score. A player
		// skipped there still has RANKING_INVALID, and so has no list to search.
		if( GAMESTATE->GetCurrentStyle() == nullptr || m_RankingCategory[pn] == RANKING_INVALID )
			return nullptr;
		return &pMachine->GetCategoryHighScoreList( GAMESTATE->GetCurrentStyle()->m_StepsType, m_RankingCategory[pn] );
	case course:
		if( GAMESTATE->m_pCurCourse.Get() == nullptr || GAMESTATE->m_pCurTrail[pn].Get() == nullptr )
			return nullptr;
		return &pMachine->GetCourseHighScoreList( GAMESTATE->m_pCurCourse.Get(), GAMESTATE->m_pCurTrail[pn].Get() );
	}
	return nullptr;
}

// Works in two passes over the human players. The first adds each one's record and takes the
// places reported back; the second looks the machine places up again, since adding one player's
// record can shift the other's. The awards come last. The early returns leave before all of this,
// so they skip the awards as well.
void ScreenEvaluation::CommitScores()
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		// -1 stands for no record, while 0 is the top place. The reset comes before the early
		// returns so that a screen that saves nothing doesn't show old places or awards.
		m_iPersonalRecord[p] = m_iMachineRecord[p] = -1;
		m_RankingCategory[p] = RANKING_INVALID;
		m_PerDifficultyAward[p] = PER_DIFFICULTY_AWARD_INVALID;
		m_PeakComboAward[p] = PEAK_COMBO_AWARD_INVALID;
	}
	if( GAMESTATE->m_PlayMode == PLAY_MODE_BATTLE || GAMESTATE->m_PlayMode == PLAY_MODE_RAVE )
		return;
	// Gives both players a top place even when saving is off and the next test returns. With
	// saving on, a human player's machine place is looked up again in the last loop and may go
	// back to -1.
	if( PREFSMAN->m_bScreenTestMode )
		for( int p = 0; p < NUM_PLAYERS; ++p )
			m_iPersonalRecord[p] = m_iMachineRecord[p] = 0;
	if( !GAMESTATE->m_SongOptions.m_bSaveScore )
		return;

	LOG->Trace( "saving stats and high scores" );
	FOREACH_HumanPlayer( p )
	{
		if( GAMESTATE->IsDisqualifiedOrFlagged( p ) )
			continue;
		// Autoplay's rows reach no score keeper, so its stage holds no score
		// of its own: a record of it would be an empty one, named on the
		// name entry.
		if( GAMESTATE->m_pPlayerState[p]->m_PlayerController == PC_AUTOPLAY && !GAMESTATE->m_bDemonstrationOrJukebox )
			continue;
		const PlayerStageStats &pss = m_ShownStats.m_player[p];
		// A reference into the member, filled before the cases below can give up. A player who
		// failed a stage therefore still has a record for TakeScreenshot to attach, though none is
		// added to the lists.
		HighScore &hs = m_HighScore[p];
		hs = MakeHighScore( p );
		switch( m_Type )
		{
		case stage:
		{
			// This break leaves only the switch; the loop goes on to the next player.
			if( pss.bFailed )
				break;
			Steps *pSteps = GAMESTATE->m_pCurSteps[p].Get();
			// Test data from a library without charts has nothing to record.
			if( pSteps == nullptr || GAMESTATE->m_pCurSong.Get() == nullptr )
			{
				LOG->Warn( "ScreenEvaluation: P%d has no current steps; no record", p + 1 );
				break;
			}
			PROFILEMAN->AddStepsScore( GAMESTATE->m_pCurSong.Get(), pSteps, p, hs, m_iPersonalRecord[p], m_iMachineRecord[p] );
			break;
		}
		case summary:
		{
			// A player who joined late, or whose stages with steps were
			// dropped from the summary, has no meter to average.
			if( pss.bFailed || pss.vpPlayedSteps.empty() || GAMESTATE->GetCurrentStyle() == nullptr )
				break;
			// The category depends on the average meter of the stages played. It is kept in the
			// member because MachineList needs the same one to find the list again.
			const RankingCategory rc = RankingCategoryOfMeter( m_ShownStats.AverageMeterOfPlayer( p ) );
			m_RankingCategory[p] = rc;
			const StepsType st = GAMESTATE->GetCurrentStyle()->m_StepsType;
			PROFILEMAN->AddCategoryScore( st, rc, p, hs, m_iPersonalRecord[p], m_iMachineRecord[p] );
			PROFILEMAN->IncrementCategoryPlayCount( st, rc, p );
			break;
		}
		// There is no test of bFailed here, unlike in the other two cases: a failed course is
		// recorded too.
		case course:
		{
			Course *pCourse = GAMESTATE->m_pCurCourse.Get();
			if( pCourse == nullptr )
			{
				LOG->Warn( "ScreenEvaluation: no current course; no record" );
				break;
			}
			PROFILEMAN->AddCourseScore( pCourse, GAMESTATE->m_pCurTrail[p].Get(), p, hs, m_iPersonalRecord[p], m_iMachineRecord[p] );
			break;
		}
		}
	}
	LOG->Trace( "done saving stats and high scores" );

	// The second player's record may have moved or pushed out the first's.
	// Machine lists are cut to their size only once names are entered: a
	// record moved past that size is out.
	FOREACH_HumanPlayer( p )
	{
		if( m_iMachineRecord[p] == -1 )
			continue;
		const HighScoreList *pList = MachineList( p );
		// If the first player was put at 0 and the second's better record then took 0, the first
		// is found at 1 here. The search ends at the first equal entry. A missing list, or a
		// record beyond the size limit, leaves -1, which means no record.
		int iFound = -1;
		if( pList )
			for( int i = 0; i < std::min( (int) pList->vHighScores.size(), HighScoreList::GetMaxSize( true ) ) && iFound == -1; ++i )
				if( pList->vHighScores[i] == m_HighScore[p] )
					iFound = i;
		m_iMachineRecord[p] = iFound;
	}
	HandOutAwards();
}

// Appends this screen's awards to the queues in GAMESTATE and copies the last one appended into
// the members. Comparing the queue's size before and after tells a new award from one left by an
// earlier stage.
void ScreenEvaluation::HandOutAwards()
{
	LOG->Trace( "hand out awards" );
	FOREACH_HumanPlayer( p )
	{
		const PlayerStageStats &pss = m_ShownStats.m_player[p];
		LOG->Trace( "per difficulty awards" );
		std::deque<PerDifficultyAward> &vPdas = GAMESTATE->m_vLastPerDifficultyAwards[p];
		// The lists keep the awards of earlier stages: only one appended
		// here is this stage's, so a stage that earns none shows none.
		const size_t iPdasBefore = vPdas.size();
		if( ( m_Type == stage || m_Type == course ) && !GAMESTATE->IsDisqualifiedOrFlagged( p ) )
		{
			// The order of these calls matters, as the last award appended is the one shown. With
			// fGreats at 0.92 the 80 and 90 percent awards are both appended and the 100 percent
			// one isn't, so the 90 percent award wins.
			auto Add = [&]( bool b, PerDifficultyAward a ) {
				if( b )
					vPdas.push_back( a );
			};
			Add( pss.FullComboOfScore( TNS_GREAT ), AWARD_FULL_COMBO_GREATS );
			Add( pss.SingleDigitsOfScore( TNS_GREAT ), AWARD_SINGLE_DIGIT_GREATS );
			Add( pss.FullComboOfScore( TNS_PERFECT ), AWARD_FULL_COMBO_PERFECTS );
			Add( pss.SingleDigitsOfScore( TNS_PERFECT ), AWARD_SINGLE_DIGIT_PERFECTS );
			Add( pss.FullComboOfScore( TNS_MARVELOUS ), AWARD_FULL_COMBO_MARVELOUSES );
			Add( pss.OneOfScore( TNS_GREAT ), AWARD_ONE_GREAT );
			Add( pss.OneOfScore( TNS_PERFECT ), AWARD_ONE_PERFECT );
			const float fGreats = pss.GetPercentageOfTaps( TNS_GREAT );
			Add( fGreats >= 0.8f, AWARD_GREATS_80_PERCENT );
			Add( fGreats >= 0.9f, AWARD_GREATS_90_PERCENT );
			Add( fGreats >= 1.0f, AWARD_GREATS_100_PERCENT );
		}
		if( vPdas.size() > iPdasBefore )
			m_PerDifficultyAward[p] = vPdas.back();
		// Cuts the queue down to its newest award. This must follow the size comparison above,
		// which needs the untrimmed queue, and an empty queue has to be skipped because end() - 1
		// would not be valid.
		if( !vPdas.empty() )
			vPdas.erase( vPdas.begin(), vPdas.end() - 1 );
		LOG->Trace( "done with per difficulty awards" );

		const int iStart = pss.GetComboAtStartOfStage();
		const int iPeak = pss.GetMaxCombo().cnt;
		std::deque<PeakComboAward> &vPcas = GAMESTATE->m_vLastPeakComboAwards[p];
		const size_t iPcasBefore = vPcas.size();
		for( int i = 0; i < NUM_PEAK_COMBO_AWARDS; ++i )
		{
			const int iLevel = ( i + 1 ) * 1000;
			// A level counts when the combo passed it during this stage. Starting at 950 and
			// peaking at 2100 crosses 1000 and 2000 but not 3000, so awards 0 and 1 are appended
			// and 1 is shown. Starting exactly on 1000 doesn't earn that level again, while
			// peaking exactly on 2000 earns it.
			const bool bCrossed = iStart < iLevel && iLevel <= iPeak;
			LOG->Trace( "pca = %d, iLevel = %d, bCrossedLevel = %d", i, iLevel, bCrossed ? 1 : 0 );
			if( bCrossed )
				vPcas.push_back( (PeakComboAward) i );
		}
		if( vPcas.size() > iPcasBefore )
			m_PeakComboAward[p] = vPcas.back();
		LOG->Trace( "done with per combo awards" );
	}
	LOG->Trace( "done handing out awards." );
}

// Returns true when the request was carried out, which makes Input swallow the press. One request
// per player is honoured; later ones, and those of players without a persistent profile, return
// false.
bool ScreenEvaluation::TakeScreenshot( PlayerNumber pn )
{
	if( m_bSavedScreenshot[pn] || !PROFILEMAN->IsPersistentProfile( pn ) )
		return false;
	const bool bCard = PROFILEMAN->ProfileWasLoadedFromMemoryCard( pn );
	// The card must stay mounted from here until the hash has been taken, because both the save
	// and GetMD5 work on files in the profile's directory.
	if( bCard && MEMCARDMAN )
		MEMCARDMAN->MountCard( pn, 10 );
	const CStdString sDir = PROFILEMAN->GetProfileDir( (ProfileSlot) pn ) + "Screenshots/";
	// -1: the next free number, so that a file the profile's list lost is
	// never written over.
	const CStdString sFile = g_pfnSaveScreenshot ? g_pfnSaveScreenshot( sDir, true, true, -1 ) : CStdString();
	if( !sFile.empty() )
	{
		Screenshot ss;
		ss.sFileName = sFile;
		// The hash needs the full path, while the list entry keeps the bare file name.
		ss.sMD5 = CryptManager::GetMD5( sDir + sFile );
		ss.highScore = m_HighScore[pn];
		PROFILEMAN->GetProfile( pn )->AddScreenshot( ss );
	}
	if( bCard && MEMCARDMAN )
		MEMCARDMAN->UnmountCard( pn );
	m_bSavedScreenshot[pn] = true;
	return true;
}

void ScreenEvaluation::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( IsTransitioning() )
		return;
	if( GameI.IsValid() && GAMESTATE->GetCurrentStyle() )
	{
		const PlayerNumber pn = GAMESTATE->GetCurrentStyle()->ControllerToPlayerNumber( GameI.controller );
		// The tests run from left to right, so a screenshot is tried only after a valid player has
		// entered one of the two codes. When none is taken, the press goes on to Screen::Input
		// like any other.
		if( pn != PLAYER_INVALID && ( CodeDetector::EnteredCode( GameI.controller, CodeDetector::CODE_SAVE_SCREENSHOT1 ) ||
			CodeDetector::EnteredCode( GameI.controller, CodeDetector::CODE_SAVE_SCREENSHOT2 ) ) && TakeScreenshot( pn ) )
			return;
	}
	Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
}
