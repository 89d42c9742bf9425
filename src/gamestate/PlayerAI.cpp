/*
 * Draws judgments for notes that no human plays. Each skill level has a row of weights, read from
 * an ini file with a built-in table to fall back on, and scaled so that the row sums to 1. A draw
 * walks the row until the running sum reaches a random number. The rows are shared by all players
 * and load themselves on first use; a later InitFromDisk starts from the rows already held.
 */
#include "core/global.h"
#include "gamestate/PlayerAI.h"
#include "config/IniFile.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ScoreKeeperServices.h"
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <set>

namespace
{
const char *const AI_PATH = "Data/AI.ini";

struct Key { const char *szName; TapNoteScore tns; };
// The order here is also the column order of g_BuiltIn, because BuiltInRow pairs the two by index.
const Key g_Keys[] = {
	{ "MissWeight", TNS_MISS }, { "BooWeight", TNS_BOO }, { "GoodWeight", TNS_GOOD },
	{ "GreatWeight", TNS_GREAT }, { "PerfectWeight", TNS_PERFECT }, { "MarvelousWeight", TNS_MARVELOUS },
};

// The rows shipped in "Data/AI.ini": Miss, Boo, Good, Great, Perfect, Marvelous.
const float g_BuiltIn[PlayerAI::NUM_SKILL_LEVELS][ARRAYLEN(g_Keys)] = {
	{ 60, 20, 10, 6, 3, 1 },
	{ 30, 15, 20, 20, 10, 5 },
	{ 15, 10, 20, 30, 15, 10 },
	{ 6, 4, 10, 30, 30, 20 },
	{ 2, 1, 5, 17, 35, 40 },
	{ 0.5f, 0.25f, 0.75f, 3, 15.5f, 80 },
};

// Indexed by TapNoteScore, not by key order; judgments without a key stay at 0.
struct Row { float fWeight[NUM_TAP_NOTE_SCORES] = {}; };
Row g_Rows[PlayerAI::NUM_SKILL_LEVELS];
bool g_bLoaded = false;
// Each problem is reported once: the table is read at every player's
// construction.
std::set<CStdString> g_asReported;

Row BuiltInRow( int iSkill )
{
	Row r;
	for( size_t k = 0; k < ARRAYLEN(g_Keys); ++k )
		r.fWeight[g_Keys[k].tns] = g_BuiltIn[iSkill][k];
	return r;
}

// Summed in double: six weights each near the float maximum still add up
// to a finite total, and each share comes out finite.
bool Normalize( Row &r )
{
	double fSum = 0;
	for( float f: r.fWeight )
		fSum += f;
	// The negated test also turns away a sum that is not a number. On false the row is left as it
	// was.
	if( !( fSum > 0 ) || !std::isfinite( fSum ) )
		return false;
	for( float &f: r.fWeight )
		f = float( f / fSum );
	return true;
}

// A weight of the file: a number within float range, or nothing.
bool ReadWeight( const CStdString &s, float &fOut )
{
	// strtod stops at the first character it cannot use, so "12abc" reads as 12; only text with no
	// number at its start leaves pEnd in place.
	char *pEnd = nullptr;
	const double f = strtod( s.c_str(), &pEnd );
	// 1e39 is finite as a double but above FLT_MAX, so it is refused before the cast.
	if( pEnd == s.c_str() || !std::isfinite( f ) || std::fabs( f ) > FLT_MAX )
		return false;
	fOut = (float) f;
	return true;
}
}

void PlayerAI::InitFromDisk()
{
	IniFile ini;
	std::vector<CStdString> asProblems;
	const bool bRead = ini.ReadFile( AI_PATH );
	if( !bRead )
		asProblems.push_back( ssprintf( "AI.ini: \"%s\" could not be read; using the built-in skill table.", AI_PATH ) );

	for( int i = 0; i < NUM_SKILL_LEVELS; ++i )
	{
		// A key left out keeps the weight of the last read.
		Row r = g_bLoaded ? g_Rows[i] : Row();
		r.fWeight[TNS_NONE] = 0;
		const CStdString sSection = ssprintf( "Skill%d", i );
		bool bUseBuiltIn = !bRead;
		if( bRead && ini.GetChild( sSection ) == nullptr )
		{
			asProblems.push_back( ssprintf( "AI.ini: '%s' doesn't exist; using the built-in row.", sSection.c_str() ) );
			bUseBuiltIn = true;
		}
		if( !bUseBuiltIn )
		{
			for( const Key &k: g_Keys )
			{
				CStdString sValue;
				// ReadWeight writes only on success, so a bad value leaves the earlier weight
				// standing.
				if( ini.GetValue( sSection, k.szName, sValue ) && !ReadWeight( sValue, r.fWeight[k.tns] ) )
					asProblems.push_back( ssprintf( "AI.ini: '%s' %s \"%s\" is not a number the table can hold; ignored.",
						sSection.c_str(), k.szName, sValue.c_str() ) );
			}
			// Negative weights count as 0: -5, 10 and 30 end up as 0, 0.25 and 0.75.
			for( float &f: r.fWeight )
				if( !( f >= 0 ) )
					f = 0;
			if( !Normalize( r ) )
			{
				asProblems.push_back( ssprintf( "AI.ini: '%s' has no weight above 0; using the built-in row.", sSection.c_str() ) );
				bUseBuiltIn = true;
			}
		}
		if( bUseBuiltIn )
		{
			// Each built-in row adds up to 100, so Normalize cannot fail here; a weight of 60
			// becomes 0.6.
			r = BuiltInRow( i );
			Normalize( r );
		}
		g_Rows[i] = r;
	}
	g_bLoaded = true;

	for( const CStdString &s: asProblems )
		if( g_asReported.insert( s ).second )
			LOG->Warn( "%s", s.c_str() );
}

float PlayerAI::GetWeight( int iSkill, TapNoteScore tns )
{
	// The skill must lie in 0 to NUM_SKILL_LEVELS - 1, as it indexes the table unchecked.
	if( !g_bLoaded )
		InitFromDisk();
	return g_Rows[iSkill].fWeight[tns];
}

TapNoteScore PlayerAI::GetTapNoteScore( const PlayerState *pPlayerState )
{
	if( pPlayerState->m_PlayerController == PC_AUTOPLAY )
		return TNS_MARVELOUS;
	if( !g_bLoaded )
		InitFromDisk();

	int iSkill = pPlayerState->m_iCpuSkill;
	// A demonstration skips the penalty and both fatal checks, so its players may have another
	// controller; the later clamp still keeps the row index in range.
	const bool bDemonstration = GAMESTATE && GAMESTATE->m_bDemonstrationOrJukebox;
	if( !bDemonstration )
	{
		const int iPenalty = pPlayerState->m_fSecondsUntilAttacksPhasedOut > 0 ?
			pPlayerState->m_iLastPositiveSumOfAttackLevels : 0;
		if( iSkill < 0 || iSkill >= NUM_SKILL_LEVELS )
			RageFatalError( "%i", iSkill );
		if( pPlayerState->m_PlayerController != PC_CPU )
			RageFatalError( "%i", pPlayerState->m_PlayerController );
		// Each attack level costs three skill levels: skill 5 with a penalty of 1 draws from row
		// 2, and with 2 the result of -1 is clamped to row 0.
		iSkill = clamp( iSkill - 3 * iPenalty, 0, NUM_SKILL_LEVELS - 1 );
	}
	iSkill = clamp( iSkill, 0, NUM_SKILL_LEVELS - 1 );

	const Row &row = g_Rows[iSkill];
	const float fRand = ScoreKeeperServices::RandomUnitFloat();
	float fSum = 0;
	TapNoteScore last = TNS_MARVELOUS;
	// Judgments of zero weight are never drawn, not even by a draw at 0.
	for( int t = 0; t < NUM_TAP_NOTE_SCORES; ++t )
	{
		if( row.fWeight[t] <= 0 )
			continue;
		fSum += row.fWeight[t];
		last = (TapNoteScore) t;
		// If the first two weights met are 0.6 and 0.2, a draw of 0.7 passes the first and takes
		// the second. The small slack absorbs rounding in the sum, and the return after the loop
		// covers what is left.
		if( fSum + 0.0001f >= fRand )
			return last;
	}
	return last;
}
