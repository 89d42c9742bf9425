#ifndef FUZZ_INPUT_H
#define FUZZ_INPUT_H

// A memory file system, a quiet log and the game manager for the input
// layer's fuzz targets, made once; the current game is the one the target
// picks, through the input layer's game-state hooks.

#include "core/global.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "core/RageLog.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "input/InputHooks.h"
#include <string>
#include <vector>

inline const Game *&FuzzCurrentGame()
{
	static const Game *s_pGame = nullptr;
	return s_pGame;
}

inline void StartFuzzInput()
{
	static bool s_bStarted = false;
	if( s_bStarted )
		return;
	s_bStarted = true;
	FILEMAN = new RageFileManager( "fuzz" );
	FILEMAN->Mount( "mem", "", "/" );
	LOG = new RageLog;
	LOG->SetShowLogOutput( false );
	GAMEMAN = new GameManager;
	INPUTHOOKS().GetCurrentGame = [] { return FuzzCurrentGame(); };
}

// One of the games, chosen by a byte.
inline const Game *FuzzPickGame( uint8_t iByte )
{
	std::vector<const Game *> apGames;
	GameManager::GetAllGames( apGames );
	return apGames[iByte % apGames.size()];
}

inline void FuzzWriteFile( const CStdString &sPath, const std::string &sData )
{
	RageFile f;
	if( f.Open( sPath, RageFile::WRITE ) )
		f.Write( sData );
}

inline std::string FuzzReadFile( const CStdString &sPath )
{
	RageFile f;
	std::string s;
	if( f.Open( sPath ) )
	{
		CStdString sLine;
		f.Read( sLine );
		s = sLine;
	}
	return s;
}

#endif
