/*
 * Spreads a player's modifier string over a line of badges. Refresh reads the string from the game
 * state, PlaceModifiers turns it into seven texts, and each text goes to the badge one further
 * along, since badge 0 is the header. Load has to run before Refresh, which asserts that a player
 * has been set.
 */
#include "core/global.h"
#include "widgets/OptionIconRow.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "themes/ThemeManager.h"
#include <cctype>

namespace
{
struct PreferredPlace
{
	const char *szModifier;
	int iPlace;
};
const PreferredPlace PLACES[] = {
	{ "Boost", 0 }, { "Brake", 0 }, { "Wave", 0 }, { "Expand", 0 }, { "Boomerang", 0 },
	{ "Drunk", 1 }, { "Dizzy", 1 }, { "Mini", 1 }, { "Flip", 1 }, { "Tornado", 1 },
	{ "Hidden", 2 }, { "Sudden", 2 }, { "Stealth", 2 }, { "Blink", 2 }, { "RandomVanish", 2 },
	{ "Mirror", 3 }, { "Left", 3 }, { "Right", 3 }, { "Shuffle", 3 }, { "SuperShuffle", 3 },
	{ "Little", 4 }, { "NoHolds", 4 }, { "Dark", 4 }, { "Blind", 4 },
	{ "Reverse", 5 }, { "Split", 5 }, { "Alternate", 5 }, { "Cross", 5 }, { "Centered", 5 },
	{ "Incoming", 6 }, { "Space", 6 }, { "Hallway", 6 }, { "Distant", 6 },
};

// The name has to match the table exactly. One that is not listed gets place 0, so its search for
// a free place covers the whole row.
int PreferredPlaceOf( const CStdString &sMod )
{
	// A speed such as "1.5x".
	if( sMod.size() >= 2 && isdigit( (unsigned char) sMod[0] ) && ( sMod.back() == 'x' || sMod.back() == 'X' ) )
		return 0;
	for( const PreferredPlace &p: PLACES )
		if( sMod == p.szModifier )
			return p.iPlace;
	return 0;
}
}

OptionIconRow::OptionIconRow()
{
	const float fSpacingX = THEME->GetMetricF( "OptionIconRow", "SpacingX" );
	const float fSpacingY = THEME->GetMetricF( "OptionIconRow", "SpacingY" );
	for( int i = 0; i < NUM_OPTION_ICONS; ++i )
	{
		m_OptionIcon[i].SetXY( i * fSpacingX, i * fSpacingY );
		AddChild( &m_OptionIcon[i] );
	}
}

OptionIconRow::~OptionIconRow() {}

void OptionIconRow::Load( PlayerNumber pn )
{
	m_PlayerNumber = pn;
	// Once per row: OptionIcon::Load asserts that the badge has no children yet.
	for( OptionIcon &icon: m_OptionIcon )
		icon.Load( "OptionIconRow" );
}

std::vector<CStdString> OptionIconRow::PlaceModifiers( const CStdString &sModifiers )
{
	std::vector<CStdString> asMods;
	split( sModifiers, ", ", asMods, true );
	std::vector<CStdString> asPlaces( NUM_PLACES );
	for( const CStdString &sMod: asMods )
	{
		// The search only moves right. In "1.5x, Boost, Mirror" the speed takes place 0, Boost
		// finds it taken and gets 1, and Mirror gets 3. A modifier that finds no free place up to
		// the last is left out, as Space is after Incoming.
		for( int i = PreferredPlaceOf( sMod ); i < NUM_PLACES; ++i )
		{
			if( !asPlaces[i].empty() )
				continue;
			asPlaces[i] = sMod;
			break;
		}
	}
	return asPlaces;
}

void OptionIconRow::Refresh()
{
	ASSERT( m_PlayerNumber != NUM_PLAYERS );
	const std::vector<CStdString> asPlaces =
		PlaceModifiers( GAMESTATE->m_pPlayerState[m_PlayerNumber]->m_PlayerOptions.GetString() );
	m_OptionIcon[0].Set( m_PlayerNumber, CStdString(), true );
	for( int i = 0; i < NUM_PLACES; ++i )
		m_OptionIcon[i + 1].Set( m_PlayerNumber, asPlaces[i], false );
}
