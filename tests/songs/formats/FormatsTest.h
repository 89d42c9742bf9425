#ifndef FORMATS_TEST_H
#define FORMATS_TEST_H

// Shared by the chart format tests: the song test folder and log, the
// fixtures under tests/data/formats, and a compact text of a chart's notes
// that a failing comparison prints readably.

#include "core/global.h"
#include "../SongTest.h"
#include "charts/NoteData.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <fstream>
#include <iterator>

class FormatsTest: public SongTest
{
protected:
	void SetUp() override
	{
		SongTest::SetUp();
		FILEMAN->Mount( "dir", FORMAT_FIXTURES_HOST, FORMAT_FIXTURES );
	}
	void TearDown() override
	{
		FILEMAN->Unmount( "dir", FORMAT_FIXTURES_HOST, FORMAT_FIXTURES );
		SongTest::TearDown();
	}
	static std::string ReadHostFile( const std::string &sName )
	{
		std::ifstream f( std::string( FORMAT_FIXTURES_HOST ) + "/" + sName, std::ios::binary );
		return std::string( std::istreambuf_iterator<char>( f ), std::istreambuf_iterator<char>() );
	}
	static CStdString FormatFixture( const std::string &sName ) { return CStdString( FORMAT_FIXTURES ) + "/" + sName; }
	static constexpr const char *FORMAT_FIXTURES_HOST = TREVALION_TEST_DATA "/formats";
	static constexpr const char *FORMAT_FIXTURES = "/@formatfixtures";
};

// "row:track" for a tap, "row:track-endrow" for a hold, "row:trackK3" for a
// note with keysound 3, "row:trackA" for an automatic keysound; by row,
// then track, blank-separated.
inline std::string DumpNotes( const NoteData &nd )
{
	std::vector<std::pair<std::pair<int, int>, std::string>> aCells;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		for( auto it = nd.begin( t ); it != nd.end( t ); ++it )
		{
			const TapNote &tn = it->second;
			std::string s = ssprintf( "%d:%d", it->first, t );
			if( tn.type == TapNote::hold_head )
				s += ssprintf( "-%d", it->first + tn.iDuration );
			else if( tn.type == TapNote::autoKeysound )
				s += "A";
			else if( tn.type != TapNote::tap )
				s += "?";
			if( tn.bKeysound && tn.type != TapNote::autoKeysound )
				s += ssprintf( "K%d", tn.iKeysoundIndex );
			aCells.push_back( { { it->first, t }, s } );
		}
	}
	std::sort( aCells.begin(), aCells.end() );
	std::string sOut;
	for( const auto &c : aCells )
		sOut += (sOut.empty() ? "" : " ") + c.second;
	return sOut;
}

inline std::string DumpSteps( const Steps *pSteps )
{
	NoteData nd;
	pSteps->GetNoteData( nd );
	return DumpNotes( nd );
}

#endif
