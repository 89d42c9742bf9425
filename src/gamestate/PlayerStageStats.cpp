/*
 * Turns one player's judgment counts, points, life and combos into grades, percentages and a
 * history over time. SetLifeRecordAt and UpdateComboList build that history and share fFirstSecond
 * and fLastSecond, which they widen as seconds come in; the life lookups and GetMaxCombo read it
 * back. GetGrade and the full combo tests use the counts and dance points instead, and never look
 * at the history. AddStats appends another stage's results, using fLastSecond to place the other
 * history after this one. The second half exposes the object to Lua themes, with checks on the
 * indices they pass.
 */
#include "core/global.h"
#include "gamestate/PlayerStageStats.h"
#include <algorithm>
#include <limits>
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "gamestate/GameState.h"
#include "songs/Course.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include "themes/ThemeManager.h"
#include <cfloat>

// Starting at the largest float lets the first std::min with a real second replace it.
PlayerStageStats::PlayerStageStats():
	fFirstSecond( FLT_MAX )
{
}

namespace
{
// Without a theme the tiers a fresh machine shows.
float BuiltInGradePercent( int i )
{
	// Lowest percent for each grade, best first, so index 2 needs at least 0.80.
	static const float fTiers[] = { 1.0f, 0.93f, 0.80f, 0.65f, 0.45f, 0.0f };
	if( i < (int) ARRAYLEN(fTiers) )
		return fTiers[i];
	// Grades past the table ask for 2.0, which a percent of at most 1 never reaches, so they are
	// skipped. GRADE_FAILED asks for -1000 so that even a negative percent matches something.
	return i == GRADE_FAILED ? -1000.0f : 2.0f;
}

// Type 3 courses (survival) keep no life or combo history.
bool CourseKeepsNoHistory()
{
	// No game state and no current course both answer false, so history is kept in those cases.
	if( !GAMESTATE )
		return false;
	const Course *pCourse = GAMESTATE->m_pCurCourse.Get();
	return pCourse && pCourse->GetCourseType() == COURSE_TYPE_SURVIVAL;
}
}

// Walks from the best grade to the worst and returns the first whose minimum is met, so the
// minimums must fall as the index rises. With the built-in tiers 0.85 misses 1.0 and 0.93, then
// meets 0.80 and gives index 2. A percent below every minimum ends as GRADE_FAILED.
Grade GetGradeFromPercent( float fPercent )
{
	for( int i = 0; i <= GRADE_FAILED; ++i )
	{
		const Grade g = (Grade) i;
		const float fMin = THEME ? THEME->GetMetricF( "PlayerStageStats", "GradePercent" + GradeToString( g ) ) : BuiltInGradePercent( i );
		if( fPercent >= fMin )
			return g;
	}
	return GRADE_FAILED;
}

// An earlier failure overrides any score. Otherwise the dance point percent picks the grade, and
// the theme metric GradeTier02IsAllPerfects can then replace the top two tiers with rules based on
// the judgments themselves.
Grade PlayerStageStats::GetGrade() const
{
	if( bFailedEarlier )
		return GRADE_FAILED;

	const float fActual = (float) iActualDancePoints;
	const float fPossible = (float) iPossibleDancePoints;
	// With no possible points the percent is 0 rather than the result of a division by zero.
	const float fPercent = fPossible == 0 ? 0 : fActual / fPossible;
	Grade grade = GetGradeFromPercent( fPercent );

	const bool bTier02IsAllPerfects = THEME && THEME->GetMetricB( "PlayerStageStats", "GradeTier02IsAllPerfects" );
	LOG->Trace( "GetGrade: Grade: %s, %i", GradeToString( grade ).c_str(), (int) bTier02IsAllPerfects );
	if( !bTier02IsAllPerfects )
		return grade;

	// True when nothing below a Perfect was scored, no mine was hit and no hold was lost. It is
	// also true when nothing was judged at all, so the tests below ask for at least one Marvelous
	// or Perfect as well.
	const bool bNoLesser = iTapNoteScores[TNS_GREAT] == 0 && iTapNoteScores[TNS_GOOD] == 0 &&
		iTapNoteScores[TNS_BOO] == 0 && iTapNoteScores[TNS_MISS] == 0 &&
		iTapNoteScores[TNS_HIT_MINE] == 0 && iHoldNoteScores[HNS_NG] == 0;
	if( bNoLesser && iTapNoteScores[TNS_MARVELOUS] > 0 && iTapNoteScores[TNS_PERFECT] == 0 )
		return GRADE_TIER01;
	if( bNoLesser && iTapNoteScores[TNS_PERFECT] > 0 )
		return GRADE_TIER02;
	// Larger Grade values are worse, so max keeps the worse of the two. A stage with one Great
	// whose percent earned GRADE_TIER02 gets GRADE_TIER03, while a lower grade stays as it is.
	return std::max( grade, GRADE_TIER03 );
}

// Gives a fraction, not a figure out of 100: 450 of 600 points is 0.75. The result is not clamped,
// so negative actual points give a negative percent.
float PlayerStageStats::GetPercentDancePoints() const
{
	if( iPossibleDancePoints == 0 )
		return 0;
	if( iActualDancePoints == iPossibleDancePoints )
		return 1;
	return iActualDancePoints / (float) iPossibleDancePoints;
}

// Follows the same rules as GetPercentDancePoints, but with iCurPossibleDancePoints on top, so the
// points actually earned play no part.
float PlayerStageStats::GetCurMaxPercentDancePoints() const
{
	if( iPossibleDancePoints == 0 )
		return 0;
	if( iCurPossibleDancePoints == iPossibleDancePoints )
		return 1;
	return iCurPossibleDancePoints / (float) iPossibleDancePoints;
}

// True when at least one tap was judged, every tap from TNS_MISS up is at the given score or
// better, and no hold was lost. It depends on the TapNoteScore values rising from worse to better.
// With 90 Perfects and 10 Greats it is true for TNS_GREAT and false for TNS_PERFECT.
bool PlayerStageStats::FullComboOfScore( TapNoteScore tnsAllGreaterOrEqual ) const
{
	ASSERT( tnsAllGreaterOrEqual >= TNS_GREAT );
	ASSERT( tnsAllGreaterOrEqual <= TNS_MARVELOUS );

	if( iHoldNoteScores[HNS_NG] > 0 )
		return false;
	for( int i = TNS_MISS; i < tnsAllGreaterOrEqual; ++i )
		if( iTapNoteScores[i] > 0 )
			return false;
	for( int i = tnsAllGreaterOrEqual; i <= TNS_MARVELOUS; ++i )
		if( iTapNoteScores[i] > 0 )
			return true;
	return false;
}

// A count of zero passes too: 100 Marvelouses and no Perfects is true for TNS_PERFECT.
bool PlayerStageStats::SingleDigitsOfScore( TapNoteScore tns ) const
{
	return FullComboOfScore( tns ) && iTapNoteScores[tns] < 10;
}

// Unlike SingleDigitsOfScore, this needs the score itself to have occurred, exactly once.
bool PlayerStageStats::OneOfScore( TapNoteScore tns ) const
{
	return FullComboOfScore( tns ) && iTapNoteScores[tns] == 1;
}

// The total covers only TNS_MISS to TNS_MARVELOUS, so scores outside that range don't dilute the
// share. 5 of 200 taps gives 0.025.
float PlayerStageStats::GetPercentageOfTaps( TapNoteScore tns ) const
{
	int iTotal = 0;
	for( int i = TNS_MISS; i <= TNS_MARVELOUS; ++i )
		iTotal += iTapNoteScores[i];
	// Nothing judged yet: no share of anything.
	if( iTotal == 0 )
		return 0;
	return iTapNoteScores[tns] / (float) iTotal;
}

void PlayerStageStats::SetLifeRecordAt( float fLife, float fStepsSecond, TapNoteScore tns )
{
	if( CourseKeepsNoHistory() || fStepsSecond < 0 )
		return;

	fFirstSecond = std::min( fFirstSecond, fStepsSecond );
	fLastSecond = std::max( fLastSecond, fStepsSecond );
	// A second call for the same second overwrites the life stored there.
	lifeRecord[fStepsSecond] = fLife;

	// iComboBreakLevel only rises here: 1 for a Perfect, 2 for a Great, 3 for anything from Good
	// down to Miss. Each level stores the second it was first reached, and later judgments of the
	// same or a milder kind change nothing. A Miss at level 0 goes straight to 3 and sets only the
	// full combo fields.
	switch( tns )
	{
	case TNS_MISS: case TNS_BOO: case TNS_GOOD:
		if( iComboBreakLevel < 3 )
		{
			iComboBreakLevel = 3;
			bFullComboBroken = true;
			fFullComboBrokeSecond = fStepsSecond;
		}
		break;
	case TNS_GREAT:
		if( iComboBreakLevel < 2 )
		{
			iComboBreakLevel = 2;
			bPerfectComboBroken = true;
			fPerfectComboBrokeSecond = fStepsSecond;
		}
		break;
	case TNS_PERFECT:
		if( iComboBreakLevel == 0 )
		{
			iComboBreakLevel = 1;
			bMarvelousComboBroken = true;
			fMarvelousComboBrokeSecond = fStepsSecond;
		}
		break;
	default:
		break;
	}

	// A run of one life value needs only its ends.
	if( lifeRecord.size() >= 3 )
	{
		// These are the last three entries by time. With 0.5 at seconds 10, 11 and 12 the entry at
		// 11 goes, and interpolating between 10 and 12 still gives 0.5 there. Comparing just these
		// three is enough while seconds arrive in rising order.
		auto last = std::prev( lifeRecord.end() );
		auto middle = std::prev( last );
		auto first = std::prev( middle );
		if( first->second == middle->second && middle->second == last->second )
			lifeRecord.erase( middle );
	}
}

// Draws a straight line between the two entries around the given second. Outside the recorded
// range the nearest end's life is returned, and an empty record gives 0.
float PlayerStageStats::GetLifeRecordLerpAt( float fStepsSecond ) const
{
	if( lifeRecord.empty() )
		return 0;

	// The first entry after fStepsSecond, and the one at or before it.
	auto later = lifeRecord.upper_bound( fStepsSecond );
	if( later == lifeRecord.begin() )
		return later->second;
	// Stepping back is valid because the case of later being the first entry has already returned.
	auto earlier = std::prev( later );
	if( later == lifeRecord.end() || later->first == earlier->first )
		return earlier->second;
	// With life 0.5 at second 10 and 1.0 at second 20, second 15 gives 0.75.
	return SCALE( fStepsSecond, earlier->first, later->first, earlier->second, later->second );
}

// Samples start at second 0 and stop one step short of fEndSecond: 4 samples over 100 seconds are
// taken at 0, 25, 50 and 75. The caller's array must have room for iNumSamples floats; with 0
// samples nothing is written or divided.
void PlayerStageStats::GetLifeRecord( float *fLifeOut, int iNumSamples, float fEndSecond ) const
{
	for( int i = 0; i < iNumSamples; ++i )
		fLifeOut[i] = GetLifeRecordLerpAt( i * fEndSecond / iNumSamples );
}

// Returns the life at the latest recorded second, which need not be the most recently stored one.
// It is 0 with no record, as in a survival course, where SetLifeRecordAt stores nothing.
float PlayerStageStats::GetCurrentLife() const
{
	if( lifeRecord.empty() )
		return 0;
	return std::prev( lifeRecord.end() )->second;
}

// Reads the combo from iCurCombo, so that must be up to date before the call. With bRollover set,
// the combo was carried in rather than started here: its entry gets PENDING_START until a normal
// call supplies a real second.
void PlayerStageStats::UpdateComboList( float fStepsSecond, bool bRollover )
{
	if( CourseKeepsNoHistory() || fStepsSecond < 0 )
		return;

	// A rollover call is not a step, so it must not stretch the recorded time range.
	if( !bRollover )
	{
		fFirstSecond = std::min( fFirstSecond, fStepsSecond );
		fLastSecond = std::max( fLastSecond, fStepsSecond );
	}

	const int iCombo = iCurCombo;
	// A broken combo adds no entry; the last one simply stops growing.
	if( iCombo == 0 )
		return;

	// A count that has not grown past the last entry's must belong to a new combo. After an entry
	// of 50, a count of 1 opens another, while 51 extends the same one.
	if( ComboList.empty() || ComboList.back().cnt >= iCombo )
	{
		// A new combo began; one still waiting for its start is dropped.
		if( !ComboList.empty() && ComboList.back().fStartSecond == PENDING_START )
			ComboList.pop_back();
		Combo_t c;
		c.fStartSecond = bRollover ? PENDING_START : fStepsSecond;
		ComboList.push_back( c );
	}

	Combo_t &c = ComboList.back();
	c.fSizeSeconds = fStepsSecond - c.fStartSecond;
	c.cnt = iCombo;
	if( bRollover )
		c.rollover = iCombo;
	else if( c.fStartSecond == PENDING_START )
		c.fStartSecond = fStepsSecond;
}

// The earliest entry wins a tie, since only a larger count replaces it. An empty list returns a
// default Combo_t.
PlayerStageStats::Combo_t PlayerStageStats::GetMaxCombo() const
{
	Combo_t best;
	bool bAny = false;
	for( const Combo_t &c: ComboList )
		if( !bAny || c.cnt > best.cnt )
		{
			best = c;
			bAny = true;
		}
	return best;
}

// Only the first entry can hold the combo carried into the stage, so its rollover count is the
// answer.
int PlayerStageStats::GetComboAtStartOfStage() const
{
	return ComboList.empty() ? 0 : ComboList[0].rollover;
}

// Adds the other stage's results to this one. Most numbers are summed and the failure flags are
// combined with or, but fLifeRemainingSeconds is taken from the other stage, as is
// iComboBreakLevel in course mode. Call it in playing order, since the other history is placed
// after this one.
void PlayerStageStats::AddStats( const PlayerStageStats &other )
{
	vpPlayedSteps.insert( vpPlayedSteps.end(), other.vpPlayedSteps.begin(), other.vpPlayedSteps.end() );
	vpPossibleSteps.insert( vpPossibleSteps.end(), other.vpPossibleSteps.begin(), other.vpPossibleSteps.end() );
	fAliveSeconds += other.fAliveSeconds;
	bFailed |= other.bFailed;
	bFailedEarlier |= other.bFailedEarlier;
	bGaveUp |= other.bGaveUp;
	bLifeExhausted |= other.bLifeExhausted;
	iPossibleDancePoints += other.iPossibleDancePoints;
	iCurPossibleDancePoints += other.iCurPossibleDancePoints;
	iActualDancePoints += other.iActualDancePoints;
	iPossibleGradePoints += other.iPossibleGradePoints;
	if( GAMESTATE && GAMESTATE->IsCourseMode() )
		iComboBreakLevel = other.iComboBreakLevel;

	for( int t = 0; t < NUM_TAP_NOTE_SCORES; ++t )
		iTapNoteScores[t] += other.iTapNoteScores[t];
	for( int h = 0; h < NUM_HOLD_NOTE_SCORES; ++h )
		iHoldNoteScores[h] += other.iHoldNoteScores[h];
	iCurCombo += other.iCurCombo;
	iCurMissCombo += other.iCurMissCombo;
	// Event mode has no stage limit: a sum of scores stops at the largest
	// int rather than wrapping negative.
	auto AddScore = []( int &i, int iOther ) {
		// The sum is made in 64 bits, as an int would overflow before the comparison. 2000000000
		// plus 500000000 is stored as 2147483647.
		i = (int) std::min<int64_t>( std::numeric_limits<int>::max(), (int64_t) i + iOther );
	};
	AddScore( iScore, other.iScore );
	AddScore( iMaxScore, other.iMaxScore );
	AddScore( iCurMaxScore, other.iCurMaxScore );
	radarPossible += other.radarPossible;
	radarActual += other.radarActual;
	iSongsPassed += other.iSongsPassed;
	iSongsPlayed += other.iSongsPlayed;
	iStepTimingSum += other.iStepTimingSum;
	fCaloriesBurned += other.fCaloriesBurned;
	fLifeRemainingSeconds = other.fLifeRemainingSeconds;

	// The other stage's history follows this one's. (Its first second is
	// added, not taken off; the results screens read it so.)
	const float fOffset = other.fFirstSecond + fLastSecond;
	fLastSecond += other.fLastSecond;
	for( const auto &e: other.lifeRecord )
		lifeRecord[e.first + fOffset] = e.second;
	for( Combo_t c: other.ComboList )
	{
		c.fStartSecond += fOffset;
		ComboList.push_back( c );
	}

	// A combo that began where the previous one ended continues it.
	for( size_t i = 1; i < ComboList.size(); )
	{
		Combo_t &prev = ComboList[i-1];
		const Combo_t &c = ComboList[i];
		// The tolerance absorbs float rounding in the shifted seconds. A combo starting at 10 and
		// lasting 5 seconds joins one starting at 15.
		if( fabsf( prev.fStartSecond + prev.fSizeSeconds - c.fStartSecond ) < 0.001f )
		{
			prev.fSizeSeconds += c.fSizeSeconds;
			prev.cnt += c.cnt;
			// The index stays put after an erase, so the grown entry is compared with its new
			// neighbour and a chain of touching combos folds into one.
			ComboList.erase( ComboList.begin() + i );
		}
		else
			++i;
	}
}

// Lua
namespace
{
// Judgment, hold and set indices from themes are checked: a bad one is a
// Lua error rather than a read beyond the counts.
int CheckIndex( lua_State *L, int iArg, int iCount, const char *szWhat )
{
	const int i = (int) luaL_checkinteger( L, iArg );
	// luaL_error does not return, so callers only ever get an index within the array.
	if( i < 0 || i >= iCount )
		luaL_error( L, "%s %d out of range", szWhat, i );
	return i;
}
// Sets 1 and 2; -1 for any other number.
int CheckSet( lua_State *L, int iArg )
{
	// A wrong set number is not an error: the getters then return nothing and the setters change
	// nothing. An argument that isn't a number still raises one.
	const int i = (int) luaL_checkinteger( L, iArg );
	return ( i == 1 || i == 2 ) ? i - 1 : -1;
}

template<class T>
void PushVector( lua_State *L, const std::vector<T> &v )
{
	// Leaves one new table on the stack. Lua arrays start at 1, so v[0] is stored under key 1;
	// lua_rawseti pops the value and leaves the table on top again.
	lua_newtable( L );
	for( size_t i = 0; i < v.size(); ++i )
	{
		lua_pushnumber( L, v[i] );
		lua_rawseti( L, -2, (int) i + 1 );
	}
}

// Each binding reads its own arguments from stack index 1, so the object must already be off the
// stack. The returned int tells Lua how many results were pushed.
typedef PlayerStageStats PSS;
int GetCaloriesBurned( PSS *p, lua_State *L ) { lua_pushnumber( L, p->fCaloriesBurned ); return 1; }
int GetLifeRemainingSeconds( PSS *p, lua_State *L ) { lua_pushnumber( L, p->fLifeRemainingSeconds ); return 1; }
int GetSurvivalSeconds( PSS *p, lua_State *L ) { lua_pushnumber( L, p->fLifeRemainingSeconds + p->fAliveSeconds ); return 1; }
// Pushes 1 or 0, not a boolean. Lua treats 0 as true, so scripts have to compare the result with
// 1.
int FullCombo( PSS *p, lua_State *L ) { lua_pushnumber( L, p->FullCombo() ? 1 : 0 ); return 1; }
int MaxCombo( PSS *p, lua_State *L ) { lua_pushnumber( L, p->GetMaxCombo().cnt ); return 1; }
int GetCurrentCombo( PSS *p, lua_State *L ) { lua_pushnumber( L, p->iCurCombo ); return 1; }
// Changes only the running count; ComboList picks it up at the next UpdateComboList.
int SetCurrentCombo( PSS *p, lua_State *L ) { p->iCurCombo = (int) luaL_checkinteger( L, 1 ); return 0; }
int GetGrade( PSS *p, lua_State *L ) { lua_pushnumber( L, p->GetGrade() ); return 1; }
int GetScore( PSS *p, lua_State *L ) { lua_pushnumber( L, p->iScore ); return 1; }
int GetOffsetVector( PSS *p, lua_State *L ) { PushVector( L, p->vfStepOffsets ); return 1; }
int GetNoteRowVector( PSS *p, lua_State *L ) { PushVector( L, p->viStepRows ); return 1; }
int GetNoteSongVector( PSS *p, lua_State *L ) { PushVector( L, p->viStepSongs ); return 1; }
int SetScore( PSS *p, lua_State *L ) { p->iScore = (int) luaL_checkinteger( L, 1 ); return 0; }
int GetTapNoteScores( PSS *p, lua_State *L )
{
	lua_pushnumber( L, p->iTapNoteScores[CheckIndex( L, 1, NUM_TAP_NOTE_SCORES, "TapNoteScore" )] );
	return 1;
}
int GetHoldNoteScores( PSS *p, lua_State *L )
{
	lua_pushnumber( L, p->iHoldNoteScores[CheckIndex( L, 1, NUM_HOLD_NOTE_SCORES, "HoldNoteScore" )] );
	return 1;
}
int GetTapNoteScoresForPlayer( PSS *p, lua_State *L )
{
	// Both arguments are checked before the set is acted on, so a bad judgment index is an error
	// even with an unknown set.
	const int iSet = CheckSet( L, 1 );
	const int tns = CheckIndex( L, 2, NUM_TAP_NOTE_SCORES, "TapNoteScore" );
	if( iSet < 0 )
		return 0;
	lua_pushnumber( L, p->iTapNoteScoresOfSet[iSet][tns] );
	return 1;
}
int GetHoldNoteScoresForPlayer( PSS *p, lua_State *L )
{
	const int iSet = CheckSet( L, 1 );
	const int hns = CheckIndex( L, 2, NUM_HOLD_NOTE_SCORES, "HoldNoteScore" );
	if( iSet < 0 )
		return 0;
	lua_pushnumber( L, p->iHoldNoteScoresOfSet[iSet][hns] );
	return 1;
}
int SetTapNoteScores( PSS *p, lua_State *L )
{
	const int tns = CheckIndex( L, 1, NUM_TAP_NOTE_SCORES, "TapNoteScore" );
	// GetGrade and the full combo tests read these counts, so a script's change shows in their
	// next results.
	p->iTapNoteScores[tns] = (int) luaL_checkinteger( L, 2 );
	return 0;
}
int SetHoldNoteScores( PSS *p, lua_State *L )
{
	const int hns = CheckIndex( L, 1, NUM_HOLD_NOTE_SCORES, "HoldNoteScore" );
	p->iHoldNoteScores[hns] = (int) luaL_checkinteger( L, 2 );
	return 0;
}
int SetTapNoteScoresForPlayer( PSS *p, lua_State *L )
{
	const int iSet = CheckSet( L, 1 );
	const int tns = CheckIndex( L, 2, NUM_TAP_NOTE_SCORES, "TapNoteScore" );
	const int n = (int) luaL_checkinteger( L, 3 );
	// The counts of a set are stored apart from iTapNoteScores, so writing one leaves the totals
	// alone.
	if( iSet >= 0 )
		p->iTapNoteScoresOfSet[iSet][tns] = n;
	return 0;
}
int SetHoldNoteScoresForPlayer( PSS *p, lua_State *L )
{
	const int iSet = CheckSet( L, 1 );
	const int hns = CheckIndex( L, 2, NUM_HOLD_NOTE_SCORES, "HoldNoteScore" );
	const int n = (int) luaL_checkinteger( L, 3 );
	if( iSet >= 0 )
		p->iHoldNoteScoresOfSet[iSet][hns] = n;
	return 0;
}
int GetCurrentLife( PSS *p, lua_State *L ) { lua_pushnumber( L, p->GetCurrentLife() ); return 1; }
int GetActualDancePoints( PSS *p, lua_State *L ) { lua_pushnumber( L, p->iActualDancePoints ); return 1; }
int GetPossibleDancePoints( PSS *p, lua_State *L ) { lua_pushnumber( L, p->iPossibleDancePoints ); return 1; }
int GetPercentDancePoints( PSS *p, lua_State *L ) { lua_pushnumber( L, p->GetPercentDancePoints() ); return 1; }
int SetActualDancePoints( PSS *p, lua_State *L ) { p->iActualDancePoints = (int) luaL_checkinteger( L, 1 ); return 0; }
int SetPossibleDancePoints( PSS *p, lua_State *L ) { p->iPossibleDancePoints = (int) luaL_checkinteger( L, 1 ); return 0; }
void PushSteps( lua_State *L, const std::vector<Steps *> &v )
{
	lua_newtable( L );
	for( size_t i = 0; i < v.size(); ++i )
	{
		// A null entry becomes false rather than nil, which would leave a hole in the array and
		// make its length unreliable.
		if( v[i] )
			LuaBinding<Steps>::PushSelf( L, v[i] );
		else
			lua_pushboolean( L, 0 );
		lua_rawseti( L, -2, (int) i + 1 );
	}
}
int GetPlayedSteps( PSS *p, lua_State *L ) { PushSteps( L, p->vpPlayedSteps ); return 1; }
int GetPossibleSteps( PSS *p, lua_State *L ) { PushSteps( L, p->vpPossibleSteps ); return 1; }

// The names on the left are what theme scripts call. The null pair marks the end, so new entries
// go before it.
const LuaMethod<PSS> g_PlayerStageStatsMethods[] = {
	{ "GetCaloriesBurned", GetCaloriesBurned },
	{ "GetLifeRemainingSeconds", GetLifeRemainingSeconds },
	{ "GetSurvivalSeconds", GetSurvivalSeconds },
	{ "FullCombo", FullCombo },
	{ "MaxCombo", MaxCombo },
	{ "GetCurrentCombo", GetCurrentCombo },
	{ "SetCurrentCombo", SetCurrentCombo },
	{ "GetGrade", GetGrade },
	{ "GetScore", GetScore },
	{ "GetOffsetVector", GetOffsetVector },
	{ "GetNoteRowVector", GetNoteRowVector },
	{ "GetNoteSongVector", GetNoteSongVector },
	{ "SetScore", SetScore },
	{ "GetTapNoteScores", GetTapNoteScores },
	{ "GetHoldNoteScores", GetHoldNoteScores },
	{ "GetTapNoteScoresForPlayer", GetTapNoteScoresForPlayer },
	{ "GetHoldNoteScoresForPlayer", GetHoldNoteScoresForPlayer },
	{ "SetTapNoteScores", SetTapNoteScores },
	{ "SetHoldNoteScores", SetHoldNoteScores },
	{ "SetTapNoteScoresForPlayer", SetTapNoteScoresForPlayer },
	{ "SetHoldNoteScoresForPlayer", SetHoldNoteScoresForPlayer },
	{ "GetCurrentLife", GetCurrentLife },
	{ "GetActualDancePoints", GetActualDancePoints },
	{ "GetPossibleDancePoints", GetPossibleDancePoints },
	{ "GetPercentDancePoints", GetPercentDancePoints },
	{ "SetActualDancePoints", SetActualDancePoints },
	{ "SetPossibleDancePoints", SetPossibleDancePoints },
	{ "GetPlayedSteps", GetPlayedSteps },
	{ "GetPossibleSteps", GetPossibleSteps },
	{ nullptr, nullptr }
};

// Takes a fraction, so 93 percent is passed as 0.93. It grades by percent alone, without the
// failure and all-Perfects rules of GetGrade.
int LuaGetGradeFromPercent( lua_State *L )
{
	lua_pushnumber( L, GetGradeFromPercent( (float) luaL_checknumber( L, 1 ) ) );
	return 1;
}
void RegisterGradeFunctions( lua_State *L ) { lua_register( L, "GetGradeFromPercent", LuaGetGradeFromPercent ); }
// The comma expression makes the Register call run as this constant is initialised at program
// start; the value true has no other use.
const bool g_bGradeFunctionsRegistered = ( LuaManager::Register( RegisterGradeFunctions ), true );
}

REGISTER_LUA_CLASS( PlayerStageStats, g_PlayerStageStatsMethods )
