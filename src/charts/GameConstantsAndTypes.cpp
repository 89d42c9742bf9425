/*
 * Lists the printed names of the enums for difficulty, play mode, scores, sorting, stages and the
 * like, and hands each list to macros that define the enum's conversion functions. A list is
 * indexed by enum value, so its order must match the enum's declaration: inserting a name in the
 * middle shifts the meaning of those after it. Difficulty differs from the rest in having a
 * hand-written reader, StringToDifficulty, which also takes digits and older words.
 */
#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"

static const char *const DifficultyNames[] = { "Beginner", "Easy", "Medium", "Hard", "Challenge", "Edit" };
// The conversions are requested one by one here because StringToDifficulty below supplies the
// reading direction itself.
DEFINE_ENUM_TO_STRING( Difficulty, NUM_DIFFICULTIES )
DEFINE_ENUM_TO_THEMED_STRING( Difficulty )
DEFINE_ENUM_LUA_TABLE( Difficulty, "DIFFICULTY_", "NUM_DIFFICULTIES", "DIFFICULTY_INVALID", NUM_DIFFICULTIES )

// The difficulty words of the older chart formats and of game commands.
static const struct { const char *szName; Difficulty dc; } g_DifficultySynonyms[] = {
	{ "basic", DIFFICULTY_EASY },
	{ "light", DIFFICULTY_EASY },
	{ "another", DIFFICULTY_MEDIUM },
	{ "standard", DIFFICULTY_MEDIUM },
	{ "maniac", DIFFICULTY_HARD },
	{ "heavy", DIFFICULTY_HARD },
	{ "smaniac", DIFFICULTY_CHALLENGE },
	{ "expert", DIFFICULTY_CHALLENGE },
};

// Tries the current names first, then a single digit, then the synonyms, and gives
// DIFFICULTY_INVALID when none fits.
Difficulty StringToDifficulty( const CStdString &s )
{
	// An unknown name must come back as DIFFICULTY_INVALID, since that is the value tested next to
	// decide whether to go on.
	const int i = EnumHelper::FromString( s, NUM_DIFFICULTIES, DifficultyNames );
	if( i != DIFFICULTY_INVALID )
		return (Difficulty) i;
	// A lone digit is taken as the enum value: "3" gives value 3, named "Hard", while "6" is past
	// the last of the six names and falls through to the synonyms.
	if( s.size() == 1 && s[0] >= '0' && s[0] < '0' + NUM_DIFFICULTIES )
		return (Difficulty) (s[0] - '0');
	for( const auto &syn : g_DifficultySynonyms )
		if( s.EqualsNoCase( syn.szName ) )
			return syn.dc;
	return DIFFICULTY_INVALID;
}

static const char *const CourseDifficultyNames[] = { "Beginner", "Easy", "Regular", "Difficult", "Challenge", "Edit" };
// Slots 2 and 3 read "Regular" and "Difficult" here, but "Medium" and "Hard" for Difficulty, so
// the two enums' texts are not interchangeable.
DEFINE_ENUM_FUNCTIONS( CourseDifficulty, NUM_COURSE_DIFFICULTIES, "COURSE_DIFFICULTY_", "NUM_COURSE_DIFFICULTIES", "COURSE_DIFFICULTY_INVALID" )

static const char *const PlayModeNames[] = { "Regular", "Nonstop", "Oni", "Endless", "Battle", "Rave" };
DEFINE_ENUM_FUNCTIONS( PlayMode, NUM_PLAY_MODES, "PLAY_MODE_", "NUM_PLAY_MODES", "PLAY_MODE_INVALID" )

static const char *const TapNoteScoreNames[] = { "None", "HitMine", "AvoidMine", "Miss", "Boo", "Good", "Great", "Perfect", "Marvelous" };
DEFINE_ENUM_FUNCTIONS( TapNoteScore, NUM_TAP_NOTE_SCORES, "TNS_", "NUM_TAP_NOTE_SCORES", "TNS_INVALID" )

static const char *const HoldNoteScoreNames[] = { "None", "NG", "OK" };
DEFINE_ENUM_FUNCTIONS( HoldNoteScore, NUM_HOLD_NOTE_SCORES, "HNS_", "NUM_HOLD_NOTE_SCORES", "HNS_INVALID" )

static const char *const RadarCategoryNames[] = {
	"Stream", "Voltage", "Air", "Freeze", "Chaos", "Taps", "Jumps", "Holds", "Mines", "Hands", "Rolls" };
DEFINE_ENUM_FUNCTIONS( RadarCategory, NUM_RADAR_CATEGORIES, "RADAR_", "NUM_RADAR_CATEGORIES", "RADAR_INVALID" )

static const char *const SortOrderNames[] = {
	"Preferred", "Group", "Title", "Bpm", "Popularity", "TopGrades", "Artist", "Genre", "SongLength",
	"EasyMeter", "MediumMeter", "HardMeter", "ChallengeMeter", "ModeMenu", "AllCourses",
	"Nonstop", "Oni", "Endless", "Roulette" };
// "Nonstop", "Oni" and "Endless" are also names of play modes and stages, so such a text has to be
// read with the right enum's function.
DEFINE_ENUM_FUNCTIONS( SortOrder, NUM_SORT_ORDERS, "SORT_", "NUM_SORT_ORDERS", "SORT_INVALID" )

static const char *const RankingCategoryNames[] = { "a", "b", "c", "d" };
DEFINE_ENUM_FUNCTIONS( RankingCategory, NUM_RANKING_CATEGORIES, "RANKING_", "NUM_RANKING_CATEGORIES", "RANKING_INVALID" )

static const char *const GoalTypeNames[] = { "Calories", "Time", "None" };
// "None" is a real goal type with its own slot, distinct from GOAL_INVALID.
DEFINE_ENUM_FUNCTIONS( GoalType, NUM_GOAL_TYPES, "GOAL_", "NUM_GOAL_TYPES", "GOAL_INVALID" )

static const char *const StageNames[] = {
	"1", "2", "3", "4", "5", "6", "Final", "Extra1", "Extra2", "Nonstop", "Oni", "Endless", "Event", "Demo" };
// The numbered stages count from one while the enum counts from zero: value 0 is "1" and value 5
// is "6".
DEFINE_ENUM_FUNCTIONS( Stage, NUM_STAGES, "STAGE_", "NUM_STAGES", "STAGE_INVALID" )

static const char *const StyleTypeNames[] = { "OnePlayerOneSide", "TwoPlayersTwoSides", "OnePlayerTwoSides" };
DEFINE_ENUM_FUNCTIONS( StyleType, NUM_STYLE_TYPES, "STYLE_TYPE_", "NUM_STYLE_TYPES", "STYLE_TYPE_INVALID" )

static const char *const MemoryCardStateNames[] = { "ready", "checking", "late", "error", "removed", "none" };
// "none" is likewise an ordinary state and not the invalid value.
DEFINE_ENUM_FUNCTIONS( MemoryCardState, NUM_MEMORY_CARD_STATES, "MEMORY_CARD_STATE_", "NUM_MEMORY_CARD_STATES", "MEMORY_CARD_STATE_INVALID" )

static const char *const EditModeNames[] = { "Practice", "Home", "Full" };
DEFINE_ENUM_FUNCTIONS( EditMode, NUM_EDIT_MODES, "EDIT_MODE_", "NUM_EDIT_MODES", "EDIT_MODE_INVALID" )
