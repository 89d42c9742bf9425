/*
 * Lets the scorers call upward through replaceable function pointers. A layer above stores its
 * function with a setter, and the matching call forwards to it. While a pointer is null, notices
 * do nothing and the random draws fall back to a built-in source. The pointers are plain globals,
 * set without locking.
 */
#include "core/global.h"
#include "gamestate/ScoreKeeperServices.h"
#include "core/RandomGenerator.h"
#include <cstdlib>

namespace
{
ScoreKeeperServices::PostToTopScreenFn g_pPost = nullptr;
ScoreKeeperServices::IncrementToastiesFn g_pToasties = nullptr;
ScoreKeeperServices::ReportScoreFn g_pReport = nullptr;
ScoreKeeperServices::RandomIntFn g_pRandomInt = nullptr;
ScoreKeeperServices::RandomFloatFn g_pRandomFloat = nullptr;
}

void ScoreKeeperServices::SetPostToTopScreenFn( PostToTopScreenFn fn ) { g_pPost = fn; }
void ScoreKeeperServices::PostToTopScreen( int iScreenMessage )
{
	if( g_pPost )
		g_pPost( iScreenMessage );
}

void ScoreKeeperServices::SetIncrementToastiesFn( IncrementToastiesFn fn ) { g_pToasties = fn; }
void ScoreKeeperServices::IncrementToastiesCount( PlayerNumber pn )
{
	if( g_pToasties )
		g_pToasties( pn );
}

void ScoreKeeperServices::SetReportScoreFn( ReportScoreFn fn ) { g_pReport = fn; }
void ScoreKeeperServices::ReportScore( PlayerNumber pn, int iJudgment, int iScore, int iCombo )
{
	if( g_pReport )
		g_pReport( pn, iJudgment, iScore, iCombo );
}

void ScoreKeeperServices::SetRandomIntFn( RandomIntFn fn ) { g_pRandomInt = fn; }
// Passing null to the setter brings rand() back, so a replaced source can be undone.
int ScoreKeeperServices::RandomInt() { return g_pRandomInt ? g_pRandomInt() : rand(); }

void ScoreKeeperServices::SetRandomFloatFn( RandomFloatFn fn ) { g_pRandomFloat = fn; }
float ScoreKeeperServices::RandomUnitFloat() { return g_pRandomFloat ? g_pRandomFloat() : RandomFloat( 0, 1 ); }
