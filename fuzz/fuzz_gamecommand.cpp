// A theme's choice text loaded and asked whether it is playable (never
// applied: that would change the game, the machine and its files), then
// unlock metrics ("name=value" lines after the first NUL) loaded and every
// question asked of them.
#include "FuzzGameState.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/GameCommand.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "gamestate/UnlockManager.h"
#include <map>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	StartFuzzGameState();
	const std::string sInput( (const char *) pData, iSize );
	const size_t iSplit = sInput.find( '\0' );
	const CStdString sCommand = sInput.substr( 0, iSplit );

	GameCommand gc;
	gc.Load( sCommand );
	CStdString sWhy;
	gc.IsPlayable( &sWhy );
	gc.DescribesCurrentModeForAllPlayers();
	gc.IsZero();

	if( iSplit != std::string::npos )
	{
		std::map<CStdString, CStdString> metrics;
		std::vector<CStdString> vsLines;
		split( sInput.substr( iSplit + 1 ), "\n", vsLines );
		for( const CStdString &sLine: vsLines )
		{
			const size_t iEq = sLine.find( '=' );
			if( iEq != std::string::npos )
				metrics[sLine.substr( 0, iEq )] = sLine.substr( iEq + 1 );
		}
		UnlockManager unlocks;
		unlocks.Load( [&metrics]( const CStdString &sName, CStdString &sOut ) {
			auto it = metrics.find( sName );
			if( it == metrics.end() )
				return false;
			sOut = it->second;
			return true;
		} );
		PREFSMAN->m_bUseUnlockSystem.Set( true );
		for( int t = 0; t < NUM_UNLOCK_TYPES; ++t )
			unlocks.PointsUntilNextUnlock( (UnlockType) t );
		for( const UnlockEntry &e: unlocks.GetEntries() )
		{
			unlocks.ModifierIsLocked( e.GetName() );
			unlocks.FindEntryID( e.GetName() );
			std::vector<Song *> vSongs;
			std::vector<Difficulty> vDifficulties;
			unlocks.GetSongsUnlockedByCode( vSongs, e.m_iCode );
			unlocks.GetStepsUnlockedByCode( vSongs, vDifficulties, e.m_iCode );
			UnlockManager::DescribeEntry( e );
		}
	}
	return 0;
}
