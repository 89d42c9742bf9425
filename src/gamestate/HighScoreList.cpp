/*
 * Keeps the results of one chart, trail or category sorted while scores are added, trimmed and
 * stored. AddHighScore finds the place, and the other methods trust that order: the top score is
 * simply the first entry, and clamping cuts from the end. For the machine, adding and trimming are
 * separate steps, with name entry and the removal of duplicates between them.
 */
#include "core/global.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/ProfileValues.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include "themes/LuaBinding.h"
#include <algorithm>

int HighScoreList::GetMaxSize( bool bIsMachine )
{
	if( !PREFSMAN )
		return bIsMachine ? 10 : 3;
	const int i = bIsMachine ? PREFSMAN->m_iMaxHighScoresPerListForMachine.Get() : PREFSMAN->m_iMaxHighScoresPerListForPlayer.Get();
	// A negative setting becomes 0, since ClampSize converts the result to an unsigned size and -1
	// would turn into a huge limit.
	return std::max( i, 0 );
}

void HighScoreList::Init()
{
	iNumTimesPlayed = 0;
	vHighScores.clear();
}

void HighScoreList::AddHighScore( const HighScore &hs, int &iIndexOut, bool bIsMachine )
{
	// By score, with equal grades, a new 700 in a list of 900, 700, 500 stops at index 1, above
	// the older 700.
	size_t i = 0;
	while( i < vHighScores.size() && !(hs >= vHighScores[i]) )
		++i;
	const int iMax = GetMaxSize( bIsMachine );
	// A score that ranks below the limit leaves the index untouched, so the caller must preset it
	// to a value that means no place.
	if( (int) i >= iMax )
		return;
	vHighScores.insert( vHighScores.begin() + i, hs );
	iIndexOut = (int) i;
	if( !bIsMachine )
		ClampSize( false );
}

void HighScoreList::IncrementPlayCount( const DateTime &dt )
{
	dtLastPlayed = dt;
	++iNumTimesPlayed;
}

const HighScore &HighScoreList::GetTopScore() const
{
	if( vHighScores.empty() )
	{
		// Reset on each call, in case something altered it through an earlier reference. All empty
		// lists share this one object.
		static HighScore hs;
		hs = HighScore();
		return hs;
	}
	return vHighScores[0];
}

void HighScoreList::RemoveAllButOneOfEachName()
{
	for( size_t i = 0; i < vHighScores.size(); ++i )
	{
		const CStdString &sName = vHighScores[i].m_sName;
		// Nameless entries and markers are different players' scores.
		if( sName.empty() || HighScore::IsFillInMarker( sName ) )
			continue;
		const CStdString sKeep = sName;
		// Runs from the end so that an erase doesn't shift entries still to be visited. The entry
		// at i is the best of its name because the list is sorted.
		for( size_t j = vHighScores.size(); j-- > i + 1; )
			if( vHighScores[j].m_sName == sKeep )
				vHighScores.erase( vHighScores.begin() + j );
	}
}

void HighScoreList::ClampSize( bool bIsMachine )
{
	const size_t iMax = (size_t) GetMaxSize( bIsMachine );
	if( vHighScores.size() > iMax )
		vHighScores.erase( vHighScores.begin() + iMax, vHighScores.end() );
}

XmlNode *HighScoreList::CreateNode() const { return BuildXmlNode( *this ); }

void HighScoreList::WriteXml( XmlSink &sink ) const
{
	sink.StartElement( "HighScoreList" );
	sink.Element( "NumTimesPlayed", iNumTimesPlayed );
	sink.Element( "LastPlayed", dtLastPlayed );
	for( const HighScore &hs: vHighScores )
		hs.WriteXml( sink );
	sink.EndElement();
}

// Replaces the earlier contents. Entries are taken in the order they are stored and aren't sorted
// again, so the file has to hold them best first.
void HighScoreList::LoadFromNode( const XmlNode *pNode )
{
	Init();
	ASSERT( pNode->m_sName == "HighScoreList" );
	int iPlays = 0;
	if( ProfileValues::GetChildInt( pNode, "NumTimesPlayed", iPlays ) )
		iNumTimesPlayed = std::max( iPlays, 0 );
	pNode->GetChildValue( "LastPlayed", dtLastPlayed );
	const XmlNode::XNodes &children = pNode->GetChildren();
	auto range = children.equal_range( "HighScore" );
	for( auto it = range.first; it != range.second; ++it )
	{
		HighScore hs;
		hs.LoadFromNode( it->second );
		if( hs.m_iScore != 0 )
			vHighScores.push_back( hs );
	}
}

namespace
{
int GetHighScores( HighScoreList *p, lua_State *L )
{
	lua_newtable( L );
	for( size_t i = 0; i < p->vHighScores.size(); ++i )
	{
		LuaBinding<HighScore>::PushSelf( L, &p->vHighScores[i] );
		lua_rawseti( L, -2, (int) i + 1 );
	}
	return 1;
}
const LuaMethod<HighScoreList> g_HighScoreListMethods[] =
{
	{ "GetHighScores", GetHighScores },
	{ nullptr, nullptr }
};
}
REGISTER_LUA_CLASS( HighScoreList, g_HighScoreListMethods )
