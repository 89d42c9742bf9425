/*
 * Gives message names their numbers and finds names by number, from one table that ToScreenMessage
 * fills on first sight of a name and the other functions only read.
 */
#include "core/global.h"
#include "engine/ScreenMessage.h"
#include "core/RageLog.h"
#include <map>

namespace
{
// Made on first use: screen files register names from their static objects,
// in whatever order the linker runs them.
struct MessageTable
{
	std::map<CStdString, ScreenMessage> m_Names;
	ScreenMessage m_iHighest = SM_User;
};
MessageTable &Table()
{
	static MessageTable t;
	return t;
}

void LogHighest()
{
	if( LOG )
		LOG->Trace( "Current ScreenMessage: %d  -- SM_User: %d", Table().m_iHighest, SM_User );
}
}

ScreenMessage ScreenMessageHelpers::ToScreenMessage( const CStdString &sName )
{
	MessageTable &t = Table();
	auto it = t.m_Names.find( sName );
	if( it != t.m_Names.end() )
		return it->second;
	// Raised before use: the first new name gets SM_User + 1, the second SM_User + 2.
	const ScreenMessage sm = ++t.m_iHighest;
	t.m_Names[sName] = sm;
	return sm;
}

CStdString ScreenMessageHelpers::ScreenMessageToString( ScreenMessage sm )
{
	LogHighest();
	// The map is keyed by name, so a number needs a full search; an unknown one gives an empty
	// string.
	for( const auto &p: Table().m_Names )
		if( p.second == sm )
			return p.first;
	return CStdString();
}

void ScreenMessageHelpers::DumpScreenMessages()
{
	LogHighest();
	if( LOG == nullptr )
		return;
	for( const auto &p: Table().m_Names )
		LOG->Trace( "ScreenMessage: %3d: %s", p.second, p.first.c_str() );
}
