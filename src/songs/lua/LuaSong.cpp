// The Lua class "Song": what themes and song scripts may read of a song and
// the labels and spell cards they may change.
#include "core/global.h"
#include "charts/Steps.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"

namespace
{
using namespace LuaArgs;

// Leaves one new table on the stack, empty when the vector is.
void PushSteps( lua_State *L, const std::vector<Steps *> &v )
{
	lua_createtable( L, (int) v.size(), 0 );
	for( size_t i = 0; i < v.size(); ++i )
	{
		LuaBinding<Steps>::PushSelf( L, v[i] );
		// Lua arrays start at 1, so element 0 goes to key 1. lua_rawseti pops the value, which
		// leaves the table on top for the next round.
		lua_rawseti( L, -2, (int) i + 1 );
	}
}

// Expects the table on top of the stack. Pushing the value moves the table to -2, and lua_setfield
// pops the value again, so calls can follow one another.
void SetField( lua_State *L, const char *szName, float f ) { lua_pushnumber( L, f ); lua_setfield( L, -2, szName ); }
void SetField( lua_State *L, const char *szName, const CStdString &s ) { LuaHelpers::Push( s, L ); lua_setfield( L, -2, szName ); }

// A path, or nil when the song has no such file.
int PushPathOrNil( lua_State *L, bool bHas, const CStdString &sPath )
{
	// The caller has already worked out sPath by now, so GetBannerPath and GetBackgroundPath run
	// even for a song that has no such file.
	if( bHas )
		LuaHelpers::Push( sPath, L );
	else
		lua_pushnil( L );
	return 1;
}

// Checked before anything else of a spell-card setter.
int CardIndex( Song *p, lua_State *L ) { return Int( L, 1, 0, (int) p->m_SpellCards.size() - 1 ); }

// A sane bound for a script's card count.
const int MAX_SPELL_CARDS = 1000;

// The expression is pasted into a lambda without captures, so it can use only p, L and globals.
#define SONG_STRING( name, expr ) { name, []( Song *p, lua_State *L ) -> int { LuaHelpers::Push( CStdString( expr ), L ); return 1; } }
#define SONG_NUMBER( name, expr ) { name, []( Song *p, lua_State *L ) -> int { lua_pushnumber( L, expr ); return 1; } }
#define SONG_BOOL( name, expr ) { name, []( Song *p, lua_State *L ) -> int { lua_pushboolean( L, expr ); return 1; } }

const LuaMethod<Song> g_SongMethods[] = {
	SONG_STRING( "GetDisplayFullTitle", p->GetDisplayFullTitle() ),
	SONG_STRING( "GetTranslitFullTitle", p->GetTranslitFullTitle() ),
	SONG_STRING( "GetDisplayMainTitle", p->GetDisplayMainTitle() ),
	SONG_STRING( "GetTranslitMainTitle", p->GetTranslitMainTitle() ),
	SONG_STRING( "GetDisplayArtist", p->GetDisplayArtist() ),
	SONG_STRING( "GetTranslitArtist", p->GetTranslitArtist() ),
	SONG_STRING( "GetGenre", p->m_sGenre ),
	{ "GetAllSteps", []( Song *p, lua_State *L ) -> int { PushSteps( L, p->GetStepsByStepsType( STEPS_TYPE_INVALID ) ); return 1; } },
	{ "GetStepsByStepsType", []( Song *p, lua_State *L ) -> int {
		// The argument is held to the valid types before the cast, so the enum never gets a number
		// outside its list.
		const StepsType st = (StepsType) Int( L, 1, 0, NUM_STEPS_TYPES - 1 );
		std::vector<Steps *> v;
		p->GetUnlockedStepsByStepsType( v, st );
		PushSteps( L, v );
		return 1;
	} },
	SONG_STRING( "GetSongDir", p->m_sSongDir ),
	{ "GetBannerPath", []( Song *p, lua_State *L ) -> int { return PushPathOrNil( L, p->HasBanner(), p->GetBannerPath() ); } },
	{ "GetBackgroundPath", []( Song *p, lua_State *L ) -> int { return PushPathOrNil( L, p->HasBackground(), p->GetBackgroundPath() ); } },
	SONG_STRING( "GetGroupName", p->m_sGroupName ),
	{ "GetUnlockMethod", []( Song *p, lua_State *L ) -> int {
		if( !IsGiven( L, 1 ) )
		{
			LuaHelpers::Push( p->m_sUnlockMethod, L );
			return 1;
		}
		// Any number outside the difficulties (NaN too) names no script.
		const double f = Number( L, 1 );
		// The cast drops the fraction toward zero, which is why the lower bound is an open -1:
		// -0.5 gives script 0 and 2.9 gives script 2. Comparing as double first keeps huge numbers
		// away from the cast.
		if( f > -1 && f < NUM_DIFFICULTIES )
			LuaHelpers::Push( p->m_sStepsUnlockMethod[(int) f], L );
		else
			lua_pushnil( L );
		return 1;
	} },
	SONG_BOOL( "IsLong", p->IsLong() ),
	SONG_BOOL( "IsMarathon", p->IsMarathon() ),
	SONG_BOOL( "IsCustomSong", p->m_bIsCustomSong ),
	SONG_NUMBER( "MusicLengthSeconds", p->m_fMusicLengthSeconds ),
	SONG_NUMBER( "StepsLengthSeconds", p->m_fStepsLengthSeconds ),
	{ "GetElapsedTimeFromBeat", []( Song *p, lua_State *L ) -> int {
		lua_pushnumber( L, p->GetElapsedTimeFromBeat( (float) Finite( L, 1 ) ) );
		return 1;
	} },
	{ "GetBeatFromElapsedTime", []( Song *p, lua_State *L ) -> int {
		lua_pushnumber( L, p->GetBeatFromElapsedTime( (float) Finite( L, 1 ) ) );
		return 1;
	} },
	{ "GetLabels", []( Song *p, lua_State *L ) -> int {
		// The result is a fresh table of copied values. A script that edits it does not change the
		// song; AddLabel and ClearLabels do that.
		lua_createtable( L, (int) p->m_Labels.size(), 0 );
		for( size_t i = 0; i < p->m_Labels.size(); ++i )
		{
			const SongLabel &l = p->m_Labels[i];
			lua_createtable( L, 0, 3 );
			SetField( L, "Beat", l.m_fBeat );
			SetField( L, "Name", l.m_sName );
			lua_pushboolean( L, l.m_bIsSong );
			lua_setfield( L, -2, "IsSong" );
			// The finished label table is on top here and the outer list at -2; this call stores
			// the one in the other and pops it.
			lua_rawseti( L, -2, (int) i + 1 );
		}
		return 1;
	} },
	{ "AddLabel", []( Song *p, lua_State *L ) -> int {
		// All arguments are read before the label list is touched.
		const float fBeat = (float) Finite( L, 1 );
		const bool bHasName = IsGiven( L, 2 );
		const char *szName = bHasName ? String( L, 2 ) : nullptr;
		const bool bHasIsSong = IsGiven( L, 3 );
		// An omitted third argument counts as false.
		const bool bIsSong = bHasIsSong && Boolean( L, 3 );

		// Only a label with a given name is compared with the others. One without a name goes
		// straight to the generated name below.
		if( bHasName )
			for( const SongLabel &l: p->m_Labels )
			{
				if( l.m_fBeat != fBeat || l.m_sName != szName )
					continue;
				// The flag is part of the match, and an omitted one matches labels whose flag is
				// false. The same beat and name can therefore exist twice, once with IsSong true
				// and once with false.
				if( bHasIsSong ? l.m_bIsSong == bIsSong : !l.m_bIsSong )
				{
					LOG->Warn( "Label %s at beat %f already exists", szName, fBeat );
					// A duplicate leaves the list as it was, and the script gets no result that
					// tells it so.
					return 0;
				}
			}
		SongLabel label;
		label.m_fBeat = fBeat;
		// The number comes from the list size before the new label is added: with two labels
		// present the third becomes "Section 3".
		label.m_sName = bHasName ? CStdString( szName ) : ssprintf( "Section %d", (int) p->m_Labels.size() + 1 );
		label.m_bIsSong = bIsSong;
		// Appended whatever its beat, so the list is not kept in beat order here.
		p->m_Labels.push_back( label );
		return 0;
	} },
	{ "ClearLabels", []( Song *p, lua_State *L ) -> int { p->m_Labels.clear(); return 0; } },
	{ "GetSpellCards", []( Song *p, lua_State *L ) -> int {
		// Each card becomes a table with its two beats, name and color. The difficulty set by
		// SetSpellCardDifficulty is not among the fields.
		lua_createtable( L, (int) p->m_SpellCards.size(), 0 );
		for( size_t i = 0; i < p->m_SpellCards.size(); ++i )
		{
			const SpellCard &c = p->m_SpellCards[i];
			lua_createtable( L, 0, 4 );
			SetField( L, "StartBeat", c.m_fStartBeat );
			SetField( L, "EndBeat", c.m_fEndBeat );
			SetField( L, "Name", c.m_sName );
			// Color is a nested array: keys 1 to 4 hold red, green, blue and alpha.
			lua_createtable( L, 4, 0 );
			const float fColor[4] = { c.m_Color.r, c.m_Color.g, c.m_Color.b, c.m_Color.a };
			for( int j = 0; j < 4; ++j )
			{
				lua_pushnumber( L, fColor[j] );
				lua_rawseti( L, -2, j + 1 );
			}
			// Pops the color table into the card table, which is then on top for the store into
			// the outer list.
			lua_setfield( L, -2, "Color" );
			lua_rawseti( L, -2, (int) i + 1 );
		}
		return 1;
	} },
	{ "SetNumSpellCards", []( Song *p, lua_State *L ) -> int {
		const int iCount = Int( L, 1, 0, MAX_SPELL_CARDS );
		SpellCard blank;
		blank.m_Color = RageColor( 0, 0, 0, 0 );
		// Growing keeps the existing cards and adds copies of the blank one, whose color is all
		// zero, alpha included. Shrinking drops cards from the end, and 0 removes them all.
		p->m_SpellCards.resize( iCount, blank );
		return 0;
	} },
	{ "SetSpellCardName", []( Song *p, lua_State *L ) -> int {
		const int i = CardIndex( p, L );
		p->m_SpellCards[i].m_sName = String( L, 2 );
		return 0;
	} },
	{ "SetSpellCardDifficulty", []( Song *p, lua_State *L ) -> int {
		const int i = CardIndex( p, L );
		p->m_SpellCards[i].m_iDifficulty = Int( L, 2, INT_MIN + 1, INT_MAX - 1 );
		return 0;
	} },
	{ "SetSpellCardTiming", []( Song *p, lua_State *L ) -> int {
		const int i = CardIndex( p, L );
		// Both beats are read before either is stored, so the card is not touched until the
		// arguments are done.
		const float fStart = (float) Finite( L, 2 ), fEnd = (float) Finite( L, 3 );
		p->m_SpellCards[i].m_fStartBeat = fStart;
		p->m_SpellCards[i].m_fEndBeat = fEnd;
		return 0;
	} },
	{ "SetSpellCardColor", []( Song *p, lua_State *L ) -> int {
		const int i = CardIndex( p, L );
		// All four components are required arguments, 2 to 5, and are read before the color is
		// replaced as a whole.
		const float r = (float) Number( L, 2 ), g = (float) Number( L, 3 ), b = (float) Number( L, 4 ), a = (float) Number( L, 5 );
		p->m_SpellCards[i].m_Color = RageColor( r, g, b, a );
		return 0;
	} },
	{ nullptr, nullptr }
};

// Runs at static initialization for its side effect, which ties Song::IsLive to the binding that
// Song::PushSelf uses.
const bool g_bLiveCheck = ( LuaBinding<Song>::SetLiveCheck( &Song::IsLive ), true );
}

REGISTER_LUA_CLASS( Song, g_SongMethods )

void Song::PushSelf( lua_State *L )
{
	LuaBinding<Song>::PushSelf( L, this );
}
