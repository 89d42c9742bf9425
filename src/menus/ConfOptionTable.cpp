/*
 * Builds the table of machine-configuration rows and gives each row a get function, which turns
 * the stored setting into a choice index, and a put function, which stores a chosen index. Rows
 * backed by a preference look it up by name on each call; the game, language, theme and announcer
 * rows ask their managers, and note skin and fail type are edited inside the default modifiers
 * string. Build runs once, at the first lookup, but a static object registers Find before that.
 * OPTIONSEFFECTS holds replaceable functions for wider effects, and PutGame switches games through
 * it.
 */
#include "core/global.h"
#include "menus/ConfOptionTable.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/SongOptions.h"
#include "songs/SongManager.h"
#include "sound/RageSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace
{
// A table row with what its mover needs besides the choice texts.
struct ConfEntry: ConfOption
{
	// The preference behind the row, which may differ from the row's name: "Instructions" stores
	// into "ShowInstructions".
	CStdString sPref;
	// Parallel to names: choice i stores vfValues[i].
	std::vector<float> vfValues;
	// True makes SetPref keep the fraction; false rounds the value to a whole number.
	bool bFloat = false;
	// Width and height for each choice, in the order of names; only the resolution row fills it.
	std::vector<std::pair<int, int>> vRes;
};

// Owns the rows. Each is allocated on its own, so pointers and references to a row stay valid
// while the vector grows.
std::vector<std::unique_ptr<ConfEntry>> g_Table;
// Borrowed pointers into g_Table, filled once at the end of Build.
std::vector<ConfOption *> g_vpAll;

// The cast is valid only for rows made by Add, which creates every row as a ConfEntry. A plain
// ConfOption must not be given these get and put functions.
const ConfEntry &Entry( const ConfOption &opt ) { return static_cast<const ConfEntry &>( opt ); }

// A misspelled preference name fails here when the row is read or written, not while the table is
// built.
IPreference *Pref( const CStdString &sName )
{
	IPreference *p = IPreference::GetPreferenceByName( sName );
	ASSERT_M( p != nullptr, sName );
	return p;
}
// Goes through the preference's text, so one reader serves preferences of different types.
int PrefInt( const CStdString &sName )
{
	int i = 0;
	PrefConvert::FromString( Pref( sName )->ToString(), i );
	return i;
}
float PrefFloat( const CStdString &sName )
{
	float f = 0;
	PrefConvert::FromString( Pref( sName )->ToString(), f );
	return f;
}
// Writes a number to a preference of any type. The table's values are floats throughout, so
// whole-number preferences get theirs rounded rather than cut off.
void SetPref( const CStdString &sName, float fValue, bool bFloat )
{
	IPreference *p = Pref( sName );
	if( bFloat )
	{
		// Exactly, not through six decimals.
		if( auto *pf = dynamic_cast<Preference<float> *>( p ) )
		{
			pf->Set( fValue );
			return;
		}
		// Nine significant digits are enough to bring any float back unchanged.
		p->FromString( ssprintf( "%.9g", fValue ) );
	}
	else
		p->FromString( ssprintf( "%d", (int) lrintf( fValue ) ) );
}

// Movers 1 to 3: by name, bool and index preferences all store the choice.
int GetByNumber( const ConfOption &opt ) { return PrefInt( Entry( opt ).sPref ); }
// The index itself is stored without a range check, so the order of the row's texts must follow
// the preference's numbering.
void PutByNumber( const ConfOption &opt, int iChoice ) { SetPref( Entry( opt ).sPref, (float) iChoice, false ); }
// Any non-zero value shows as choice 1, so a stored 2 still lands inside a two-choice row.
int GetBool( const ConfOption &opt ) { return PrefInt( Entry( opt ).sPref ) != 0 ? 1 : 0; }
void PutBool( const ConfOption &opt, int iChoice ) { SetPref( Entry( opt ).sPref, iChoice != 0 ? 1.0f : 0.0f, false ); }

// The nearest value; the later index on a tie.
int NearestIndex( const std::vector<float> &vf, float fValue )
{
	// An empty list also gives 0. The whole list is scanned, so the values need not be sorted.
	// With 5, 10, 15, 25 and a stored 20, both 15 and 25 are 5 away, and index 3 wins.
	int iBest = 0;
	float fBest = 0;
	for( int i = 0; i < (int) vf.size(); ++i )
	{
		const float fDist = fabsf( vf[i] - fValue );
		if( i == 0 || fDist <= fBest )
		{
			iBest = i;
			fBest = fDist;
		}
	}
	return iBest;
}
// Taking the nearest value keeps the row usable when the preference holds a number that is not on
// offer, or one that lost digits on its way through text.
int GetMapped( const ConfOption &opt )
{
	const ConfEntry &e = Entry( opt );
	return NearestIndex( e.vfValues, PrefFloat( e.sPref ) );
}
// The volumes store -1 while unset: the main volume then plays at full, and
// the attract loop's follows the main volume.
int GetVolume( const ConfOption &opt )
{
	const ConfEntry &e = Entry( opt );
	float fVolume = PrefFloat( e.sPref );
	// -1 must be replaced before the search, or it would show as the nearest choice, "SILENT".
	if( fVolume == -1 )
		fVolume = PREFSMAN->GetSoundVolume();
	return NearestIndex( e.vfValues, fVolume );
}
void PutMapped( const ConfOption &opt, int iChoice )
{
	const ConfEntry &e = Entry( opt );
	// The index comes from the caller and is used directly on vfValues, so it is checked first.
	ASSERT( iChoice >= 0 && iChoice < (int) e.vfValues.size() );
	SetPref( e.sPref, e.vfValues[iChoice], e.bFloat );
}

// Picks the resolution closest in width; height decides only between equal width distances,
// because pairs compare by their first member first. For 700x480, 640x480 differs by (60, 0) and
// 800x600 by (100, 120), so 640x480 is chosen.
int GetResolution( const ConfOption &opt )
{
	const ConfEntry &e = Entry( opt );
	const std::pair<int, int> cur( PrefInt( "DisplayWidth" ), PrefInt( "DisplayHeight" ) );
	int iBest = 0;
	std::pair<int, int> best;
	for( int i = 0; i < (int) e.vRes.size(); ++i )
	{
		const std::pair<int, int> &r = e.vRes[i];
		// Subtracting the smaller pair from the larger keeps the width difference from going
		// negative.
		const std::pair<int, int> diff = r < cur ?
			std::make_pair( cur.first - r.first, cur.second - r.second ) :
			std::make_pair( r.first - cur.first, r.second - cur.second );
		if( i == 0 || diff <= best )
		{
			iBest = i;
			best = diff;
		}
	}
	return iBest;
}
// One choice sets two preferences, so the row's own sPref is not used.
void PutResolution( const ConfOption &opt, int iChoice )
{
	const ConfEntry &e = Entry( opt );
	ASSERT( iChoice >= 0 && iChoice < (int) e.vRes.size() );
	SetPref( "DisplayWidth", (float) e.vRes[iChoice].first, false );
	SetPref( "DisplayHeight", (float) e.vRes[iChoice].second, false );
}

// Mover 6: the last entry from iFirst on equal to the name without case.
int FindName( const std::vector<CStdString> &vs, const CStdString &sName, int iFirst )
{
	// No match gives 0, the same as a match on entry 0. Callers that start at 1 therefore still
	// get 0 when the name is the first entry.
	int iSel = 0;
	for( int i = iFirst; i < (int) vs.size(); ++i )
		if( vs[i].CompareNoCase( sName ) == 0 )
			iSel = i;
	return iSel;
}
// Guards the rows whose names are filled at run time: while such a list is empty, no choice passes
// and the put functions do nothing.
bool InRange( const ConfOption &opt, int iChoice ) { return iChoice >= 0 && iChoice < (int) opt.names.size(); }

void MakeGames( std::vector<CStdString> &out )
{
	if( GAMEMAN == nullptr )
		return;
	std::vector<const Game *> v;
	GAMEMAN->GetEnabledGames( v );
	for( const Game *g: v )
		out.push_back( CStdString( g->m_szName ).ToUpper() );
}
// The names were made upper case for display, which is why the search has to ignore case.
int GetGame( const ConfOption &opt )
{
	if( GAMESTATE == nullptr || GAMESTATE->m_pCurGame == nullptr )
		return 0;
	return FindName( opt.names, GAMESTATE->m_pCurGame->m_szName, 0 );
}
void PutGame( const ConfOption &opt, int iChoice )
{
	if( GAMEMAN == nullptr || GAMESTATE == nullptr )
		return;
	std::vector<const Game *> v;
	// The list is fetched again because the row keeps only texts. The index fits only while
	// GetEnabledGames returns the same games in the same order as when MakeGames ran.
	GAMEMAN->GetEnabledGames( v );
	// Picking the current game again must not trigger a switch.
	if( iChoice < 0 || iChoice >= (int) v.size() || v[iChoice] == GAMESTATE->m_pCurGame )
		return;
	OPTIONSEFFECTS().SwitchGame( v[iChoice] );
}

void MakeLanguages( std::vector<CStdString> &out )
{
	if( THEME == nullptr )
		return;
	std::vector<CStdString> v;
	THEME->GetLanguages( v );
	out.insert( out.end(), v.begin(), v.end() );
	// std::unique removes only neighbouring duplicates, so the sort has to come first.
	std::sort( out.begin(), out.end() );
	out.erase( std::unique( out.begin(), out.end() ), out.end() );
}
int GetLanguage( const ConfOption &opt ) { return THEME ? FindName( opt.names, THEME->GetCurLanguage(), 1 ) : 0; }
void PutLanguage( const ConfOption &opt, int iChoice )
{
	if( THEME == nullptr || !InRange( opt, iChoice ) )
		return;
	// The theme is passed along unchanged, and an unchanged language causes no switch at all.
	if( THEME->GetCurLanguage().CompareNoCase( opt.names[iChoice] ) != 0 )
		THEME->SwitchThemeAndLanguage( THEME->GetCurThemeName(), opt.names[iChoice] );
}

void MakeThemes( std::vector<CStdString> &out )
{
	std::vector<CStdString> v;
	if( THEME )
		THEME->GetSelectableThemeNames( v );
	out.insert( out.end(), v.begin(), v.end() );
}
int GetTheme( const ConfOption &opt ) { return THEME ? FindName( opt.names, THEME->GetCurThemeName(), 1 ) : 0; }
void PutTheme( const ConfOption &opt, int iChoice )
{
	if( THEME == nullptr || !InRange( opt, iChoice ) )
		return;
	// The mirror of PutLanguage: the theme changes and the current language is kept.
	if( THEME->GetCurThemeName().CompareNoCase( opt.names[iChoice] ) != 0 )
		THEME->SwitchThemeAndLanguage( opt.names[iChoice], THEME->GetCurLanguage() );
}

void MakeAnnouncers( std::vector<CStdString> &out )
{
	// Always entry 0, even without an announcer manager; GetAnnouncer and PutAnnouncer both rely
	// on that position.
	out.push_back( "OFF" );
	std::vector<CStdString> v;
	if( ANNOUNCER )
		ANNOUNCER->GetAnnouncerNames( v );
	out.insert( out.end(), v.begin(), v.end() );
}
int GetAnnouncer( const ConfOption &opt )
{
	// No current announcer is shown as "OFF".
	if( ANNOUNCER == nullptr || ANNOUNCER->GetCurrentAnnouncerName().empty() )
		return 0;
	return FindName( opt.names, ANNOUNCER->GetCurrentAnnouncerName(), 1 );
}
void PutAnnouncer( const ConfOption &opt, int iChoice )
{
	if( ANNOUNCER == nullptr || !InRange( opt, iChoice ) )
		return;
	// "OFF" is only a display text, so it is passed on as an empty name rather than as an
	// announcer called OFF.
	ANNOUNCER->SwitchAnnouncer( iChoice == 0 ? CStdString() : opt.names[iChoice] );
}

// "DefaultModifiers" split into its player and song options, and joined back.
void ReadDefaultModifiers( PlayerOptions &po, SongOptions &so )
{
	// Both objects are reset first, so a modifier that is absent from the string ends up at its
	// default. Each then parses the whole string and takes its own part.
	po.Init();
	so.Init();
	po.FromString( PREFSMAN->m_sDefaultModifiers.Get() );
	so.FromString( PREFSMAN->m_sDefaultModifiers.Get() );
}
// Rebuilds the whole preference from the two objects. Callers must fill both with
// ReadDefaultModifiers first, or the settings they did not mean to change are lost.
void WriteDefaultModifiers( const PlayerOptions &po, const SongOptions &so )
{
	std::vector<CStdString> v;
	// Empty halves are left out so that the joined string has no stray comma.
	if( !po.GetString().empty() )
		v.push_back( po.GetString() );
	if( !so.GetString().empty() )
		v.push_back( so.GetString() );
	PREFSMAN->m_sDefaultModifiers.Set( JoinStrings( ", ", v ) );
}

void MakeNoteSkins( std::vector<CStdString> &out )
{
	if( NOTESKIN == nullptr )
		return;
	std::vector<CStdString> v;
	NOTESKIN->GetNoteSkinNames( v );
	for( CStdString &s: v )
		out.push_back( s.ToUpper() );
}
// Searches without case, since the row shows upper-case names while PutNoteSkin stores lower-case
// ones.
int GetNoteSkin( const ConfOption &opt )
{
	PlayerOptions po;
	SongOptions so;
	ReadDefaultModifiers( po, so );
	return FindName( opt.names, po.m_sNoteSkin, 0 );
}
void PutNoteSkin( const ConfOption &opt, int iChoice )
{
	if( !InRange( opt, iChoice ) )
		return;
	PlayerOptions po;
	SongOptions so;
	ReadDefaultModifiers( po, so );
	po.m_sNoteSkin = opt.names[iChoice];
	// Undoes the upper case that MakeNoteSkins applied for display.
	po.m_sNoteSkin.MakeLower();
	WriteDefaultModifiers( po, so );
}

int GetFailType( const ConfOption &opt )
{
	PlayerOptions po;
	SongOptions so;
	ReadDefaultModifiers( po, so );
	// Two rows share this function. On "DefaultFailTypeNoOff", which has two choices, a stored 2
	// is shown as index 1 instead of running past the end.
	return std::min( (int) so.m_FailType, (int) opt.names.size() - 1 );
}
void PutFailType( const ConfOption &opt, int iChoice )
{
	ASSERT_M( iChoice >= 0 && iChoice < SongOptions::NUM_FAIL_TYPES, ssprintf( "%i", iChoice ) );
	PlayerOptions po;
	SongOptions so;
	ReadDefaultModifiers( po, so );
	// The index is stored as the fail type itself, so the texts of both fail rows must keep the
	// order of the SongOptions values.
	so.m_FailType = iChoice;
	WriteDefaultModifiers( po, so );
}

// 1..5 then "EVENT" (6) with "EventMode" beside it.
int GetSongsPerPlayOrEvent( const ConfOption &opt )
{
	// Event mode wins over the stored number of songs and selects the last choice, "EVENT".
	if( PrefInt( "EventMode" ) != 0 )
		return (int) opt.names.size() - 1;
	return GetMapped( opt );
}
void PutSongsPerPlayOrEvent( const ConfOption &opt, int iChoice )
{
	// Choosing "3" stores 3 songs and turns "EventMode" off; choosing "EVENT" stores 6 and turns
	// it on. Both preferences are written each time, so leaving event mode needs no other step.
	PutMapped( opt, iChoice );
	SetPref( "EventMode", iChoice == (int) opt.names.size() - 1 ? 1.0f : 0.0f, false );
}

// Every row is created here. The preference name starts out equal to the row name, and the helpers
// below replace it where the two differ. The returned reference stays valid after later rows are
// added.
ConfEntry &Add( const char *szName, ConfOption::GetFn get, ConfOption::PutFn put, std::vector<CStdString> vsChoices, int iEffects = 0 )
{
	g_Table.emplace_back( new ConfEntry );
	ConfEntry &e = *g_Table.back();
	e.name = szName;
	e.sPref = szName;
	e.pfnGet = get;
	e.pfnPut = put;
	e.names = std::move( vsChoices );
	e.iEffects = iEffects;
	return e;
}
void AddList( const char *szName, ConfOption::MakeOptionsListFn make, ConfOption::GetFn get, ConfOption::PutFn put, int iEffects = 0 )
{
	// The names start empty; the make function appends the choices that exist at run time.
	Add( szName, get, put, {}, iEffects ).pfnMakeOptionsList = make;
}
void AddByName( const char *szName, std::vector<CStdString> vs, int iEffects = 0 ) { Add( szName, GetByNumber, PutByNumber, std::move( vs ), iEffects ); }
void AddIndex( const char *szName, const char *szPref, std::vector<CStdString> vs ) { Add( szName, GetByNumber, PutByNumber, std::move( vs ) ).sPref = szPref; }
void AddBool( const char *szName, const char *szPref, std::vector<CStdString> vs, int iEffects = 0 )
{
	Add( szName, GetBool, PutBool, std::move( vs ), iEffects ).sPref = szPref;
}
ConfEntry &AddMapped( const char *szName, const char *szPref, std::vector<CStdString> vs, std::vector<float> vf, bool bFloat = false, int iEffects = 0 )
{
	ConfEntry &e = Add( szName, GetMapped, PutMapped, std::move( vs ), iEffects );
	e.sPref = szPref;
	e.vfValues = std::move( vf );
	e.bFloat = bFloat;
	// PutMapped uses a choice as an index into the values and GetMapped returns a value's index as
	// a choice, so the two lists must be equally long.
	ASSERT( e.vfValues.size() == e.names.size() );
	return e;
}
std::vector<CStdString> Numbers( int iFirst, int iLast )
{
	std::vector<CStdString> v;
	for( int i = iFirst; i <= iLast; ++i )
		v.push_back( ssprintf( "%d", i ) );
	return v;
}
std::vector<float> Range( float fFirst, float fLast, float fStep )
{
	std::vector<float> v;
	// The half step of slack keeps rounding from dropping the last value. Range( 0, 1, 0.1f ) has
	// a limit of 1.05, so it takes 1.0, leaves out 1.1 and gives 11 values.
	for( int i = 0; fFirst + i * fStep <= fLast + fStep / 2; ++i )
		v.push_back( fFirst + i * fStep );
	return v;
}
std::vector<CStdString> Plus( std::vector<CStdString> v, const CStdString &s ) { v.push_back( s ); return v; }
std::vector<CStdString> Percents( const char *szZero )
{
	// Eleven texts, the zero text and then 10% to 100%, to match the eleven values of Range( 0, 1,
	// 0.1f ).
	std::vector<CStdString> v( 1, szZero );
	for( int i = 10; i <= 100; i += 10 )
		v.push_back( ssprintf( "%d%%", i ) );
	return v;
}

// The order matters in these lists: for rows that store the index, the first text is 0 and the
// second 1.
const std::vector<CStdString> OFF_ON = { "OFF", "ON" };
const std::vector<CStdString> HIDE_SHOW = { "HIDE", "SHOW" };
const std::vector<CStdString> BIT_DEPTHS = { "16BIT", "32BIT" };

// The order of the calls is the order GetAll reports. The hex arguments are stored unchanged in
// each row's iEffects.
void Build()
{
	AddList( "Game", MakeGames, GetGame, PutGame, 0x08 );
	AddList( "Language", MakeLanguages, GetLanguage, PutLanguage, 0x04 );
	AddList( "Theme", MakeThemes, GetTheme, PutTheme, 0x04 );
	AddList( "Announcer", MakeAnnouncers, GetAnnouncer, PutAnnouncer );
	AddList( "DefaultNoteSkin", MakeNoteSkins, GetNoteSkin, PutNoteSkin );
	AddBool( "Instructions", "ShowInstructions", { "SKIP", "SHOW" } );
	AddByName( "ShowCaution", { "SKIP", "SHOW" } );
	AddBool( "OniScoreDisplay", "DancePointsForOni", { "PERCENT", "DANCE POINTS" } );
	AddBool( "SongGroup", "ShowSelectGroup", { "ALL MUSIC", "CHOOSE" } );
	AddMapped( "WheelSections", "MusicWheelUsesSections", { "NEVER", "ALWAYS", "ABC ONLY" }, { 0, 1, 2 } );
	AddIndex( "CourseSort", "CourseSortOrder", { "# SONGS", "AVG FEET", "TOTAL FEET", "RANKING" } );
	AddBool( "RandomAtEnd", "MoveRandomToEnd", { "NO", "YES" } );
	AddBool( "Translations", "ShowNativeLanguage", { "ROMANIZATION", "NATIVE LANGUAGE" } );
	AddBool( "Lyrics", "ShowLyrics", HIDE_SHOW );
	AddBool( "AutogenSteps", "AutogenSteps", OFF_ON, 0x20 );
	AddBool( "AutogenGroupCourses", "AutogenGroupCourses", OFF_ON );
	AddByName( "FastLoad", OFF_ON );
	AddByName( "BackgroundMode", { "OFF", "ANIMATIONS", "VISUALIZATIONS", "RANDOM MOVIES" } );
	AddMapped( "Brightness", "BGBrightness", Percents( "0%" ), Range( 0, 1, 0.1f ), true );
	AddByName( "ShowDanger", HIDE_SHOW );
	AddIndex( "DancingCharacters", "ShowDancingCharacters", { "DEFAULT TO OFF", "DEFAULT TO RANDOM", "SELECT" } );
	AddBool( "BeginnerHelper", "ShowBeginnerHelper", OFF_ON );
	AddMapped( "RandomBackgrounds", "NumBackgrounds", { "5", "10", "15", "20" }, { 5, 10, 15, 20 } );
	AddBool( "AutoMapOnJoyChange", "AutoMapOnJoyChange", { "OFF", "ON (recommended)" } );
	AddByName( "OnlyDedicatedMenuButtons", { "USE GAMEPLAY BUTTONS", "ONLY DEDICATED BUTTONS" } );
	AddIndex( "AutoPlay", "AutoPlay", { "OFF", "ON", "CPU-Controlled" } );
	AddBool( "BackDelayed", "DelayedBack", { "INSTANT", "HOLD" } );
	AddBool( "OptionsNavigation", "ArcadeOptionsNavigation", { "JX STYLE", "ARCADE STYLE" } );
	AddMapped( "WheelSpeed", "MusicWheelSwitchSpeed", { "SLOW", "NORMAL", "FAST", "REALLY FAST" }, { 5, 10, 15, 25 } );
	AddBool( "SoloSingles", "SoloSingle", OFF_ON );
	AddByName( "HiddenSongs", OFF_ON );
	AddBool( "EasterEggs", "EasterEggs", OFF_ON );
	AddMapped( "MarvelousTiming", "MarvelousTiming", { "NEVER", "COURSES ONLY", "ALWAYS" }, { 0, 1, 2 } );
	AddBool( "AllowExtraStage", "AllowExtraStage", OFF_ON );
	AddBool( "PickExtraStage", "PickExtraStage", OFF_ON );
	AddBool( "UnlockSystem", "UseUnlockSystem", OFF_ON );
	AddBool( "SongEdits", "SongEdits", OFF_ON );
	AddBool( "CourseEdits", "CourseEdits", OFF_ON );
	AddBool( "AllowExtraPlayerOptions", "AllowExtraPlayerOptions", OFF_ON );
	// "UNLIMITED" is stored as 0 although it comes last; the size and count limits below do the
	// same.
	AddMapped( "CustomMaxSeconds", "CustomMaxSeconds",
		{ "1:30", "1:45", "2:00", "2:15", "2:30", "2:45", "3:00", "3:30", "4:00", "4:30", "5:00", "5:30", "6:00", "7:00", "10:00", "UNLIMITED" },
		{ 90, 105, 120, 135, 150, 165, 180, 210, 240, 270, 300, 330, 360, 420, 600, 0 } );
	AddMapped( "CustomMaxSizeMB", "CustomMaxSizeMB", { "3MB", "4MB", "5MB", "6MB", "7MB", "8MB", "9MB", "10MB", "UNLIMITED" },
		{ 3, 4, 5, 6, 7, 8, 9, 10, 0 } );
	AddMapped( "CustomsLoadTimeout", "CustomsLoadTimeout", { "5s", "10s", "15s", "20s", "25s", "30s", "45s", "1m" },
		{ 5, 10, 15, 20, 25, 30, 45, 60 }, true );
	AddMapped( "CustomsLoadMax", "CustomsLoadMax", { "10", "20", "30", "40", "50", "60", "UNLIMITED" }, { 10, 20, 30, 40, 50, 60, 0 } );
	AddBool( "CustomSongPreviews", "CustomSongPreviews", OFF_ON );
	AddByName( "MenuTimer", OFF_ON );
	AddMapped( "CoinMode", "CoinMode", { "HOME", "PAY", "FREE PLAY" }, { 0, 1, 2 } );
	// Shares its preference with the row above but does not offer "HOME". A stored 0 is nearest to
	// 1 and so shows as "PAY".
	AddMapped( "CoinModeNoHome", "CoinMode", { "PAY", "FREE PLAY" }, { 1, 2 } );
	AddMapped( "SongsPerPlay", "SongsPerPlay", Numbers( 1, 5 ), { 1, 2, 3, 4, 5 } );
	AddMapped( "SongsPerPlayOrEvent", "SongsPerPlay", Plus( Numbers( 1, 5 ), "EVENT" ), { 1, 2, 3, 4, 5, 6 } );
	// back() is the row just added, so these two lines must directly follow it. The value list is
	// still needed, because the replacements call GetMapped and PutMapped.
	g_Table.back()->pfnGet = GetSongsPerPlayOrEvent;
	g_Table.back()->pfnPut = PutSongsPerPlayOrEvent;
	AddByName( "EventMode", OFF_ON );
	AddIndex( "ScoringType", "ScoringType", { "MAX2", "5TH" } );
	// The values fall as the level rises: "4" is index 3 and stores 1.00, and "JUSTICE" stores
	// 0.20.
	AddMapped( "JudgeDifficulty", "JudgeWindowScale", Plus( Numbers( 1, 8 ), "JUSTICE" ),
		{ 1.50f, 1.33f, 1.16f, 1.00f, 0.84f, 0.66f, 0.50f, 0.33f, 0.20f }, true );
	AddMapped( "LifeDifficulty", "LifeDifficultyScale", Numbers( 1, 7 ), { 1.6f, 1.4f, 1.2f, 1.0f, 0.8f, 0.6f, 0.4f }, true );
	// "OFF" in front makes each index equal its number, so "3" is stored as 3. "INSANITY", where
	// it is appended, becomes 9.
	std::vector<CStdString> vsLifebar( 1, "OFF" );
	for( const CStdString &s: Numbers( 1, 8 ) )
		vsLifebar.push_back( s );
	AddIndex( "ProgressiveLifebar", "ProgressiveLifebar", vsLifebar );
	AddIndex( "ProgressiveStageLifebar", "ProgressiveStageLifebar", Plus( vsLifebar, "INSANITY" ) );
	AddIndex( "ProgressiveNonstopLifebar", "ProgressiveNonstopLifebar", Plus( vsLifebar, "INSANITY" ) );
	Add( "DefaultFailType", GetFailType, PutFailType, { "IMMEDIATE", "END OF SONG", "OFF" } );
	Add( "DefaultFailTypeNoOff", GetFailType, PutFailType, { "IMMEDIATE", "END OF SONG" } );
	AddMapped( "CoinsPerCredit", "CoinsPerCredit", Numbers( 1, 8 ), Range( 1, 8, 1 ) );
	AddMapped( "Premium", "Premium", { "OFF", "DOUBLE FOR 1 CREDIT", "JOINT PREMIUM" }, { 0, 1, 2 } );
	// "ASK" is stored as -1, so this row has to go through the value list instead of storing the
	// index.
	AddMapped( "ShowSongOptions", "ShowSongOptions", { "HIDE", "SHOW", "ASK" }, { 0, 1, -1 } );
	AddMapped( "ShowNameEntry", "GetRankingName", { "OFF", "ON", "RANKING SONGS" }, { 0, 1, 2 } );
	AddByName( "Windowed", { "FULLSCREEN", "WINDOWED" }, 0x02 );
	ConfEntry &res = Add( "DisplayResolution", GetResolution, PutResolution,
		{ "320", "400", "512", "640", "800", "1024", "1280x960", "1280x1024" }, 0x02 );
	// Must match the texts above in count and order, since PutResolution indexes this list with
	// the choice.
	res.vRes = { { 320, 240 }, { 400, 300 }, { 512, 384 }, { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 960 }, { 1280, 1024 } };
	AddMapped( "DisplayColor", "DisplayColorDepth", BIT_DEPTHS, { 16, 32 }, false, 0x02 );
	AddMapped( "TextureResolution", "MaxTextureResolution", { "256", "512", "1024", "2048" }, { 256, 512, 1024, 2048 }, false, 0x02 );
	AddMapped( "TextureColor", "TextureColorDepth", BIT_DEPTHS, { 16, 32 }, false, 0x02 );
	AddMapped( "MovieColor", "MovieColorDepth", BIT_DEPTHS, { 16, 32 } );
	AddByName( "DelayedTextureDelete", OFF_ON, 0x02 );
	AddBool( "CelShadeModels", "CelShadeModels", OFF_ON );
	AddBool( "SmoothLines", "SmoothLines", OFF_ON, 0x02 );
	AddMapped( "RefreshRate", "RefreshRate", { "DEFAULT", "60", "70", "72", "75", "80", "85", "90", "100", "120", "150" },
		{ 0, 60, 70, 72, 75, 80, 85, 90, 100, 120, 150 }, false, 0x02 );
	AddMapped( "AspectRatio", "DisplayAspectRatio", { "3:4", "1:1", "4:3", "16:10", "16:9", "8:3" },
		{ 0.75f, 1.0f, 4.0f / 3, 1.6f, 16.0f / 9, 8.0f / 3 }, true, 0x40 );
	AddByName( "Vsync", { "NO", "YES" }, 0x02 );
	AddByName( "ShowStats", OFF_ON );
	AddByName( "ShowBanners", OFF_ON );
	AddIndex( "ResamplingQuality", "SoundResampleQuality", { "FAST", "NORMAL", "HIGH QUALITY" } );
	AddIndex( "AttractSoundFrequency", "AttractSoundFrequency", { "NEVER", "ALWAYS", "2 TIMES", "3 TIMES", "4 TIMES", "5 TIMES" } );
	// Only reading is special for the volumes. The put function is still PutMapped, so a choice
	// replaces the unset -1 with a real volume.
	AddMapped( "SoundVolume", "SoundVolume", Percents( "SILENT" ), Range( 0, 1, 0.1f ), true ).pfnGet = GetVolume;
	AddMapped( "SoundVolumeAttract", "SoundVolumeAttract", Percents( "SILENT" ), Range( 0, 1, 0.1f ), true, 0x10 ).pfnGet = GetVolume;
	// Done after the last row, so a row added later than this loop would be missing from Find and
	// GetAll.
	for( auto &p: g_Table )
		g_vpAll.push_back( p.get() );
}

// Runs during static initialization and only registers the lookup function. The rows themselves
// wait for the first lookup.
struct Installer { Installer() { ConfOptionTable::Install(); } } g_Installer;
}

void ConfOptionTable::InitTable()
{
	// Later calls change nothing, so every lookup can start with this. There is no lock, so the
	// first call must not run on two threads at once.
	if( g_Table.empty() )
		Build();
}

// Returns null for an unknown name. The table keeps ownership of the row, and since rows are never
// removed, the pointer can be kept.
ConfOption *ConfOptionTable::Find( const CStdString &sName )
{
	InitTable();
	for( ConfOption *p: g_vpAll )
		if( p->name.CompareNoCase( sName ) == 0 )
			return p;
	return nullptr;
}

const std::vector<ConfOption *> &ConfOptionTable::GetAll()
{
	InitTable();
	return g_vpAll;
}

void ConfOptionTable::Install()
{
	ConfOption::SetFindFn( ConfOptionTable::Find );
}

// The manager checks sit inside the functions and run at each call, so the defaults can be created
// before the managers exist.
static OptionsEffects MakeDefaultEffects()
{
	OptionsEffects e;
	e.SwitchGame = []( const Game *pGame ) { if( GAMESTATE ) GAMESTATE->m_pCurGame = pGame; };
	// Does nothing, but must be set: calling an empty std::function throws.
	e.SaveGamePrefsToDisk = [] {};
	e.RestartGameType = [] { ApplyCurrentGame(); };
	// The target is itself a replaceable function and is called only if one has been set.
	e.ApplyGraphicOptions = [] { if( GameStateServices::Flow().ApplyGraphicOptions ) GameStateServices::Flow().ApplyGraphicOptions(); };
	e.RunLuaScripts = [] { if( THEME ) THEME->RunLuaScripts(); };
	e.ThemeChanged = [] { if( SCREENMAN ) SCREENMAN->ThemeChanged(); };
	e.SetMixVolume = []( float f ) { if( SOUNDMAN ) SOUNDMAN->SetMixVolume( f ); };
	e.RegenerateAutogenSteps = [] { if( SONGMAN ) SONGMAN->RegenerateAutogenSteps(); };
	return e;
}

OptionsEffects &OPTIONSEFFECTS()
{
	// Created on first use, so callers in other static initializers get a finished object. The
	// reference lets them replace single functions in place.
	static OptionsEffects e = MakeDefaultEffects();
	return e;
}

void ResetOptionsEffects()
{
	// Assigns into the same object, so references already taken stay valid. Functions installed by
	// the engine are replaced as well, not just those set by a test.
	OPTIONSEFFECTS() = MakeDefaultEffects();
}
