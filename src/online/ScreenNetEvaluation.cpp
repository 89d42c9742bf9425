/*
 * Adds a list of the online users to the evaluation screen and lets the local player browse their
 * results. Init works out the free side and builds one text per active user. SM_GotEval then fills
 * in the names and sets m_bHasStats, which Step waits for before it moves the selection and has
 * UpdateStats redraw the displays. Text i of m_vUsers goes with record i of NSMAN's m_EvalRecords,
 * while the user's name is found through that record's iIndex.
 */
#include "core/global.h"
#include "online/ScreenNetEvaluation.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "gamestate/GameState.h"
#include "online/NetworkSyncManager.h"
#include "themes/ThemeManager.h"
#include "widgets/DifficultyIcon.h"
#include "widgets/GradeDisplay.h"

REGISTER_SCREEN_CLASS( ScreenNetEvaluation );

AutoScreenMessage( SM_GotEval );

// The metrics group whatever the screen is called.
static const char *const GROUP = "ScreenNetEvaluation";
// The screen status reported while the results show, and on leaving.
enum { STATUS_EVALUATION = 5, STATUS_LEFT_EVALUATION = 4, NUM_GRADE_CODES = 8 };

ScreenNetEvaluation::ScreenNetEvaluation( const CStdString &sName ): ScreenEvaluation( sName )
{
	if( LOG )
		LOG->Trace( "ScreenNetEvaluation::ScreenNetEvaluation()" );
}

ScreenNetEvaluation::~ScreenNetEvaluation()
{
	if( LOG )
		LOG->Trace( "ScreenNetEvaluation::~ScreenNetEvaluation()" );
}

Grade ScreenNetEvaluation::GradeOfCode( int iCode )
{
	return iCode >= 0 && iCode < NUM_GRADE_CODES ? (Grade) iCode : GRADE_NO_DATA;
}

void ScreenNetEvaluation::Init()
{
	ScreenEvaluation::Init();
	m_bHasStats = false;
	m_iCurrentPlayer = 0;

	// The last enabled player stays, so with both enabled this is PLAYER_2.
	FOREACH_EnabledPlayer( p )
		m_pActivePlayer = p;
	// The number becomes part of metric names such as "UsersBG1X": a local PLAYER_2 puts the list
	// on side 1, otherwise it goes on side 2.
	m_iShowSide = m_pActivePlayer == PLAYER_2 ? 1 : 2;

	m_rectUsersBG.SetWidth( THEME->GetMetricF( GROUP, "UsersBGWidth" ) );
	m_rectUsersBG.SetHeight( THEME->GetMetricF( GROUP, "UsersBGHeight" ) );
	m_rectUsersBG.SetDiffuse( THEME->GetMetricC( GROUP, "UsersBGColor" ) );
	m_rectUsersBG.SetName( "UsersBG" );
	ActorUtil::RunOnCommand( m_rectUsersBG, GROUP, this );
	m_rectUsersBG.SetXY( THEME->GetMetricF( GROUP, ssprintf( "UsersBG%dX", m_iShowSide ) ),
		THEME->GetMetricF( GROUP, ssprintf( "UsersBG%dY", m_iShowSide ) ) );
	AddChild( &m_rectUsersBG );

	RedoUserTexts();
	if( NSMAN )
		NSMAN->SendScreenStatus( STATUS_EVALUATION );
}

void ScreenNetEvaluation::RedoUserTexts()
{
	const int iUsers = NSMAN ? NSMAN->m_iActivePlayers : 0;
	// With an unchanged count the texts and the selection are left alone.
	if( iUsers == (int) m_vUsers.size() )
		return;
	// The texts are taken off the screen before clear() destroys them; otherwise the screen would
	// keep pointers to deleted actors.
	for( auto &p: m_vUsers )
		RemoveChild( p.get() );
	m_vUsers.clear();

	const float fX = THEME->GetMetricF( GROUP, ssprintf( "User%dX", m_iShowSide ) );
	const float fY = THEME->GetMetricF( GROUP, ssprintf( "User%dY", m_iShowSide ) );
	const float fDX = THEME->GetMetricF( GROUP, "UserDX" ), fDY = THEME->GetMetricF( GROUP, "UserDY" );
	const CStdString sFont = THEME->GetPath( EC_FONTS, GROUP, "names" );
	for( int i = 0; i < iUsers; ++i )
	{
		BitmapText *p = new BitmapText;
		p->LoadFromFont( sFont );
		p->SetName( "User" );
		p->SetShadowLength( 0 );
		p->SetXY( fX + i * fDX, fY + i * fDY );
		AddChild( p );
		// The vector owns the text, and the screen only draws it, so both have to be updated
		// together.
		m_vUsers.emplace_back( p );
	}
	m_iCurrentPlayer = 0;
}

void ScreenNetEvaluation::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_GotEval && NSMAN )
	{
		m_bHasStats = true;
		LOG->Trace( "JXNETDebug:%d,%d", (int) m_vUsers.size(), NSMAN->m_iActivePlayers );
		if( (int) m_vUsers.size() != NSMAN->m_iActivePlayers )
			return;
		RedoUserTexts();
		LOG->Trace( "JXNETCheckpoint" );
		for( int i = 0; i < (int) m_vUsers.size(); ++i )
		{
			if( i >= (int) NSMAN->m_EvalRecords.size() )
				break;
			const NetworkSyncManager::EvalRecord &r = NSMAN->m_EvalRecords[i];
			// The index comes with the record, so it is checked before use. A bad one ends the
			// loop, and the remaining texts keep what they showed.
			if( r.iIndex < 0 || r.iIndex >= (int) NSMAN->m_PlayerNames.size() )
				break;
			BitmapText &text = *m_vUsers[i];
			text.SetText( NSMAN->m_PlayerNames[r.iIndex] );
			text.SetRainbow( r.iGrade == 0 || r.iGrade == 1 );
			ActorUtil::RunOnCommand( text, GROUP, this );
			LOG->Trace( "JXNETCheckpoint%d", i );
		}
		// The base class does not see this message when it was handled here.
		return;
	}
	// The message still goes on to the base class, which does the actual leaving.
	if( sm == SM_ToNextScreen && NSMAN )
		NSMAN->SendScreenStatus( STATUS_LEFT_EVALUATION );
	ScreenEvaluation::HandleScreenMessage( sm );
}

void ScreenNetEvaluation::Step( int iDir )
{
	if( m_vUsers.empty() || !m_bHasStats )
		return;
	const int n = (int) m_vUsers.size();
	// Deselecting comes first: with a single user both commands go to the same text, which must
	// end up selected.
	ActorUtil::LoadAndPlayCommand( *m_vUsers[m_iCurrentPlayer], GROUP, "DeSel" );
	// Wraps at both ends. From user 0 of 3, a step of -1 gives -1 % 3 = -1, and adding 3 makes it
	// 2; without the addition the index would be negative.
	m_iCurrentPlayer = ( ( m_iCurrentPlayer + iDir ) % n + n ) % n;
	ActorUtil::LoadAndPlayCommand( *m_vUsers[m_iCurrentPlayer], GROUP, "Sel" );
	UpdateStats();
}

void ScreenNetEvaluation::UpdateStats()
{
	// There may be fewer records than texts; the displays then keep the previous user's results.
	if( NSMAN == nullptr || m_iCurrentPlayer >= (int) NSMAN->m_EvalRecords.size() )
		return;
	const NetworkSyncManager::EvalRecord &r = NSMAN->m_EvalRecords[m_iCurrentPlayer];
	const PlayerNumber pn = m_pActivePlayer;
	// The displays are named by player, "P1" or "P2", and the local player's are the ones
	// overwritten.
	const int n = pn + 1;

	if( GradeDisplay *pGrade = GetGradeDisplay( pn ) )
	{
		pGrade->SetGrade( pn, GradeOfCode( r.iGrade ) );
		pGrade->StartSpin();
	}
	// A display that is absent or of another type casts to null and is skipped, here and for the
	// others below.
	if( BitmapText *pScore = dynamic_cast<BitmapText *>( GetOwned( ssprintf( "ScoreNumberP%d", n ) ) ) )
		pScore->SetText( FormatScore( r.iScore, 9 ) );
	if( DifficultyIcon *pIcon = dynamic_cast<DifficultyIcon *>( GetOwned( ssprintf( "DifficultyIconP%d", n ) ) ) )
		if( r.iDifficulty >= 0 && r.iDifficulty < NUM_DIFFICULTIES )
			pIcon->ShowDifficulty( pn, (Difficulty) r.iDifficulty );

	// The record's counts in the order of the judgement lines shown here.
	static const char *const LINES[8] = { "Marvelous", "Perfect", "Great", "Good", "Boo", "Miss", "OK", "MaxCombo" };
	for( int i = 0; i < 8; ++i )
	{
		BitmapText *pText = dynamic_cast<BitmapText *>( GetOwned( ssprintf( "%sNumberP%d", LINES[i], n ) ) );
		if( pText == nullptr )
			continue;
		const int iWidth = i == 7 ? THEME->GetMetricI( "ScreenEvaluation", "MaxComboNumDigits" ) : 4;
		pText->SetText( ssprintf( "%*d", iWidth, r.iCounts[i] ) );
	}
	if( BitmapText *pOptions = dynamic_cast<BitmapText *>( GetOwned( ssprintf( "PlayerOptionsP%d", n ) ) ) )
		pOptions->SetText( r.sOptions );
}

void ScreenNetEvaluation::TweenOffAreas()
{
	// These actors were added by this class, so it sends them off itself before the base class
	// handles its own.
	for( auto &p: m_vUsers )
		ActorUtil::OffCommand( *p, GROUP );
	ActorUtil::OffCommand( m_rectUsersBG, GROUP );
	ScreenEvaluation::TweenOffAreas();
}
