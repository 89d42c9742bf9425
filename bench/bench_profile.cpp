// Loading and saving a large profile: 1 000 charts with 10 high scores each
// (10 000 scores), against parsing the same Stats.xml alone, the floor any
// load stands on. Goals: load within 2x the parse, save within 3x.

#include "core/global.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "config/XmlWriter.h"
#include "crypto/CryptManager.h"
#include "files/RageFileManager.h"
#include "gamestate/Profile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace
{
XmlWriteOptions StatsOptions()
{
	XmlWriteOptions opts;
	opts.m_bWriteTabs = false;
	opts.m_sStylesheet = "Stats.xsl";
	return opts;
}

// A temporary folder at "/", the generated profile saved in "Player/".
struct BenchProfile
{
	std::string m_sRoot;
	Profile m_Profile;
	BenchProfile()
	{
		char szTemplate[] = "/tmp/trevalion-bench-XXXXXX";
		m_sRoot = mkdtemp( szTemplate );
		if( FILEMAN == nullptr )
			FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", m_sRoot, "/" );
		if( LOG == nullptr )
		{
			LOG = new RageLog;
			LOG->SetShowLogOutput( false );
		}
		if( PREFSMAN == nullptr )
			PREFSMAN = new PrefsManager;
		PREFSMAN->m_bSignProfileData.Set( true );
		FILEMAN->CreateDir( "Data/" );
		if( !CryptManager::GenerateRSAKeyToFile( 1024, "Data/private.rsa", "Data/public.rsa" ) )
			fprintf( stderr, "no signing key: the signed figures mean nothing\n" );
		m_Profile.m_sDisplayName = "Bench";
		for( int iChart = 0; iChart < 1000; ++iChart )
		{
			SongKey song;
			song.m_sDir = ssprintf( "Songs/Group%02d/Song%04d/", iChart / 100, iChart / 5 );
			StepsKey steps;
			steps.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
			steps.m_Difficulty = (Difficulty) (iChart % 5);
			HighScoreList &hsl = m_Profile.m_SongHighScores[song].m_StepsHighScores[steps];
			for( int i = 0; i < 10; ++i )
			{
				HighScore hs;
				hs.m_sName = ssprintf( "P%03d", (iChart * 7 + i) % 1000 );
				hs.m_iScore = 10000000 - i * 1000 - iChart;
				hs.m_fPercentDP = 0.99f - i * 0.01f;
				hs.m_Grade = (Grade) (i % 7);
				hs.m_sModifiers = "1.5x, reverse";
				hs.m_DateTime = DateTime::GetNow();
				hs.m_iTapNoteScores[TNS_PERFECT] = 400 + i;
				// Straight in, best first: a player's list would keep only
				// its preference's few.
				hsl.vHighScores.push_back( hs );
				hsl.IncrementPlayCount( DateTime::GetNowDate() );
			}
		}
		m_Profile.SaveAllToDir( "Player/", false );
		// The figures mean nothing unless the streamed save is the tree's text.
		std::unique_ptr<XmlNode> pTree( m_Profile.SaveStatsXmlCreateNode() );
		CStdString sSaved;
		GetFileContents( "Player/Stats.xml", sSaved );
		if( sSaved != pTree->GetXML( StatsOptions() ) )
			fprintf( stderr, "the saved Stats.xml differs from the tree's text\n" );
		if( !m_Profile.SaveAllToDir( "Signed/", true ) )
			fprintf( stderr, "the signed save failed: the signed figures mean nothing\n" );
	}
	~BenchProfile()
	{
		FILEMAN->Unmount( "dir", m_sRoot, "/" );
		system( ("rm -rf '" + m_sRoot + "'").c_str() );
	}
	size_t StatsSize() const
	{
		CStdString s;
		GetFileContents( "Player/Stats.xml", s );
		return s.size();
	}
};

BenchProfile &Fixture()
{
	static BenchProfile s_Profile;
	return s_Profile;
}

void BM_ParseStatsXml( benchmark::State &state )
{
	Fixture();
	for( auto _: state )
	{
		XmlNode xml;
		benchmark::DoNotOptimize( xml.LoadFromFile( "Player/Stats.xml" ) );
	}
	state.counters["bytes"] = (double) Fixture().StatsSize();
}
BENCHMARK( BM_ParseStatsXml )->Unit( benchmark::kMillisecond );

void BM_LoadAllFromDir( benchmark::State &state )
{
	Fixture();
	for( auto _: state )
	{
		Profile pro;
		benchmark::DoNotOptimize( pro.LoadAllFromDir( "Player/", false ) );
	}
}
BENCHMARK( BM_LoadAllFromDir )->Unit( benchmark::kMillisecond );

void BM_LoadAllFromDirSigned( benchmark::State &state )
{
	Fixture();
	for( auto _: state )
	{
		Profile pro;
		if( pro.LoadAllFromDir( "Signed/", true ) != Profile::success )
			state.SkipWithError( "the signed profile did not load" );
	}
}
BENCHMARK( BM_LoadAllFromDirSigned )->Unit( benchmark::kMillisecond );

void BM_SaveAllToDir( benchmark::State &state )
{
	Profile &pro = Fixture().m_Profile;
	const bool bSign = state.range( 0 ) != 0;
	for( auto _: state )
		benchmark::DoNotOptimize( pro.SaveAllToDir( bSign ? "SaveSigned/" : "Save/", bSign ) );
}
BENCHMARK( BM_SaveAllToDir )->Arg( 0 )->Arg( 1 )->Unit( benchmark::kMillisecond );

// The save's text without its files, streamed as a save writes it.
void BM_StatsXmlStream( benchmark::State &state )
{
	const Profile &pro = Fixture().m_Profile;
	for( auto _: state )
	{
		XmlWriter writer( StatsOptions() );
		pro.WriteStatsXml( writer );
		benchmark::DoNotOptimize( writer.Finish() );
	}
}
BENCHMARK( BM_StatsXmlStream )->Unit( benchmark::kMillisecond );

// The tree the other callers build, and the text written from a tree built
// once: what a save cost before it streamed.
void BM_StatsXmlTree( benchmark::State &state )
{
	const Profile &pro = Fixture().m_Profile;
	for( auto _: state )
		delete pro.SaveStatsXmlCreateNode();
}
BENCHMARK( BM_StatsXmlTree )->Unit( benchmark::kMillisecond );

void BM_StatsXmlText( benchmark::State &state )
{
	std::unique_ptr<XmlNode> pRoot( Fixture().m_Profile.SaveStatsXmlCreateNode() );
	for( auto _: state )
		benchmark::DoNotOptimize( pRoot->GetXML( StatsOptions() ) );
}
BENCHMARK( BM_StatsXmlText )->Unit( benchmark::kMillisecond );
}
