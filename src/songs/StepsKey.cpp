/*
 * Reduces a chart to a small comparable value and finds the chart again in a given song by
 * building the same value for each candidate and comparing the two. Found charts are kept in one
 * process-wide map under a mutex. The map holds plain pointers, so ClearCache must run once charts
 * are removed. The value is also written to and read from a "Steps" XML element.
 */
#include "core/global.h"
#include "songs/StepsKey.h"
#include "charts/GameManager.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include <map>
#include <mutex>
#include <tuple>

// The song is part of the cached key: one key names a chart in every song.
typedef std::map<std::pair<const Song *, StepsKey>, Steps *> StepsCache;
static StepsCache g_Cache;
// Songs load (and drop charts) on several threads.
static std::mutex g_CacheMutex;

void StepsKey::FromSteps( const Steps *pSteps )
{
	// Clears a description and hash left from earlier use; operator== compares them for non-Edit
	// charts too.
	Unset();
	if( pSteps == nullptr )
		return;
	m_StepsType = pSteps->m_StepsType;
	m_Difficulty = pSteps->GetDifficulty();
	if( m_Difficulty == DIFFICULTY_EDIT )
	{
		m_sDescription = pSteps->GetDescription();
		// The hash is that of the chart GetOriginal returns, not of pSteps itself.
		m_uHash = pSteps->GetOriginal()->GetHash();
	}
}

// The lock covers lookup, search and insertion. An invalid key is never stored, so it falls
// through both branches to null or the fatal error.
Steps *StepsKey::ToSteps( const Song *pSong, bool bAllowNull ) const
{
	ASSERT( pSong != nullptr );
	const auto key = std::make_pair( pSong, *this );
	std::unique_lock<std::mutex> lock( g_CacheMutex );
	StepsCache::const_iterator it = g_Cache.find( key );
	Steps *pFound = nullptr;
	if( it != g_Cache.end() )
		pFound = it->second;
	else if( IsValid() && m_StepsType >= 0 && m_StepsType < NUM_STEPS_TYPES )
	{
		// By type: a generated chart is made when its type is asked for.
		for( Steps *pSteps : pSong->GetStepsByStepsType( m_StepsType ) )
		{
			// For non-Edit charts description and hash stay empty and 0, so the first chart with
			// the right type and difficulty wins.
			StepsKey other;
			other.FromSteps( pSteps );
			if( other == *this )
			{
				pFound = pSteps;
				break;
			}
		}
		// Charts may be added later, so a miss is not remembered.
		if( pFound != nullptr )
			g_Cache[key] = pFound;
	}
	lock.unlock();
	if( pFound == nullptr && !bAllowNull )
		RageFatalError( "The song has no %s %s chart.", GameManager::StepsTypeToString( m_StepsType ).c_str(),
			DifficultyToString( m_Difficulty ).c_str() );
	return pFound;
}

void StepsKey::ClearCache()
{
	std::lock_guard<std::mutex> lock( g_CacheMutex );
	g_Cache.clear();
}

XmlNode *StepsKey::CreateNode() const { return BuildXmlNode( *this ); }

void StepsKey::WriteXml( XmlSink &sink ) const
{
	StartXml( sink );
	sink.EndElement();
}

void StepsKey::StartXml( XmlSink &sink ) const
{
	sink.StartElement( "Steps" );
	sink.Attr( "StepsType", GameManager::StepsTypeToString( m_StepsType ) );
	sink.Attr( "Difficulty", DifficultyToString( m_Difficulty ) );
	if( m_Difficulty == DIFFICULTY_EDIT )
	{
		sink.Attr( "Description", m_sDescription );
		sink.Attr( "Hash", ssprintf( "%u", m_uHash ) );
	}
}

void StepsKey::LoadFromNode( const XmlNode *pNode )
{
	Unset();
	if( pNode == nullptr || pNode->m_sName != "Steps" )
		return;
	CStdString sValue;
	if( pNode->GetAttrValue( "StepsType", sValue ) )
		m_StepsType = GameManager::StringToStepsTypeOrInvalid( sValue );
	if( pNode->GetAttrValue( "Difficulty", sValue ) )
		m_Difficulty = StringToDifficulty( sValue );
	if( m_Difficulty == DIFFICULTY_EDIT )
	{
		pNode->GetAttrValue( "Description", m_sDescription );
		if( pNode->GetAttrValue( "Hash", sValue ) )
			m_uHash = (unsigned) strtoul( sValue.c_str(), nullptr, 10 );
	}
	// A half-read key is dropped whole: a known type without a "Difficulty" attribute ends up
	// fully unset.
	if( !IsValid() )
		Unset();
}

bool StepsKey::operator<( const StepsKey &o ) const
{
	// Must cover the same fields as operator==, since the cache map orders by it: two Edit charts
	// differing only in hash would otherwise share an entry.
	return std::tie( m_StepsType, m_Difficulty, m_sDescription, m_uHash ) <
		std::tie( o.m_StepsType, o.m_Difficulty, o.m_sDescription, o.m_uHash );
}

bool StepsKey::operator==( const StepsKey &o ) const
{
	return m_StepsType == o.m_StepsType && m_Difficulty == o.m_Difficulty &&
		m_sDescription == o.m_sDescription && m_uHash == o.m_uHash;
}
