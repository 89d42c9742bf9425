#include "core/global.h"
#include "charts/AttackModifierText.h"
#include "core/RageLog.h"
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

// The texts, in chunks that never move: a handle reads its text without a
// lock. Only making a handle for a text not seen before locks.
namespace
{
const unsigned CHUNK_BITS = 10;
const unsigned CHUNK_TEXTS = 1u << CHUNK_BITS;
const unsigned MAX_CHUNKS = 1u << 14; // 16M texts

std::atomic<CStdString *> g_apChunks[MAX_CHUNKS];
std::mutex g_Lock;
uint32_t g_iNextId = 1; // 0 is ""

// Never destroyed: cells of static objects may be read at exit.
std::unordered_map<std::string, uint32_t> &Ids()
{
	static auto *s_pIds = new std::unordered_map<std::string, uint32_t>;
	return *s_pIds;
}
}

uint32_t AttackModifierText::Intern( const CStdString &s )
{
	std::lock_guard<std::mutex> guard( g_Lock );
	auto it = Ids().find( s );
	if( it != Ids().end() )
		return it->second;
	if( g_iNextId >= MAX_CHUNKS * CHUNK_TEXTS )
	{
		// Millions of different texts: no set of charts has them, so this
		// is hostile text; the attack keeps no modifiers.
		if( LOG )
			LOG->Warn( "Too many different attack modifiers; \"%s\" dropped.", s.c_str() );
		return 0;
	}
	const uint32_t iId = g_iNextId++;
	std::atomic<CStdString *> &chunk = g_apChunks[iId >> CHUNK_BITS];
	CStdString *pChunk = chunk.load( std::memory_order_relaxed );
	if( pChunk == nullptr )
	{
		pChunk = new CStdString[CHUNK_TEXTS];
		chunk.store( pChunk, std::memory_order_release );
	}
	pChunk[iId & (CHUNK_TEXTS - 1)] = s;
	Ids().emplace( s, iId );
	return iId;
}

const CStdString &AttackModifierText::Text( uint32_t iId )
{
	if( iId == 0 )
	{
		static const CStdString *const s_pEmpty = new CStdString;
		return *s_pEmpty;
	}
	return g_apChunks[iId >> CHUNK_BITS].load( std::memory_order_acquire )[iId & (CHUNK_TEXTS - 1)];
}
