#ifndef SCREEN_HOOKS_H
#define SCREEN_HOOKS_H

// What the screen framework asks of the layers above it or beside it that it
// may not include: the game state (coins, joining, human players, the songs
// and charts it points at), the song manager (reload, note compression), and
// the actor makers and texture cache not reachable from here. The engine
// fills them when it starts; an unfilled hook answers as a machine with no
// game state would (no coins, nobody human, nothing to reload), makes plain
// actors and collects no textures.
//
// Joining also reads the input hooks (PlayersCanJoin, IsSideJoined,
// GetCoinsNeededToJoin), which the same game state fills.

#include "core/global.h"
#include "core/PlayerNumber.h"
#include <functional>

class Actor;
class Course;
class CourseKey;
class LoadingWindow;
class Song;
class Steps;
class Trail;

// The songs, charts, courses and trails the game state points at.
struct GameStateSongs
{
	Song *pCurSong = nullptr, *pPreferredSong = nullptr;
	Steps *pCurSteps[NUM_PLAYERS] = {};
	Course *pCurCourse = nullptr, *pPreferredCourse = nullptr;
	Trail *pCurTrail[NUM_PLAYERS] = {};
};

struct ScreenHooks
{
	std::function<int()> GetCoins;
	std::function<void( int )> SetCoins;
	// Joins the side (the game state broadcasts and resets what it must).
	std::function<void( PlayerNumber )> JoinPlayer;
	std::function<bool( PlayerNumber )> IsHumanPlayer;
	// The game state's edit flag: menu timers do not run while editing.
	std::function<bool()> IsEditing;
	std::function<void( GameStateSongs & )> GetGameStateSongs;
	// Each changed member is set as the game state sets it, broadcasting.
	std::function<void( const GameStateSongs & )> SetGameStateSongs;

	// SONGMAN->Reload; the songs and courses before it are freed.
	std::function<void( LoadingWindow * )> ReloadSongs;
	std::function<void()> CompressAllSteps;
	// The loaded course of a key, or null.
	std::function<Course *( const CourseKey & )> FindCourse;

	// ActorUtil::MakeActor: null when nothing could be made.
	std::function<Actor *( const CStdString &sPath )> MakeActor;
	// A text actor in the font, and setting its text.
	std::function<Actor *( const CStdString &sFontPath )> MakeText;
	std::function<void( Actor *, const CStdString & )> SetText;
	// TEXTUREMAN->GarbageCollect of unreferenced textures, and with bLog
	// its list of loaded textures into the log.
	std::function<void( bool bLog )> CollectTextures;
	// After the game state's current game changed: the game state reset, a
	// theme that exists, the game preferences saved, joysticks re-mapped
	// when the devices changed.
	std::function<void()> ApplyCurrentGame;
	// The debug menu's operator switches: the video mode set again, and the
	// theme, textures, note skins and button codes reloaded.
	std::function<void()> ApplyGraphicOptions;
	std::function<void()> ReloadThemeAndTextures;

	// The answers, with the defaults of an unfilled hook.
	int Coins() const { return GetCoins ? GetCoins() : 0; }
	bool HumanPlayer( PlayerNumber pn ) const;
	bool Editing() const { return IsEditing && IsEditing(); }
	Actor *NewActor( const CStdString &sPath ) const;
	Actor *NewText( const CStdString &sFontPath ) const;
	void Collect( bool bLog ) const { if( CollectTextures ) CollectTextures( bLog ); }
};

// The one set of hooks; tests assign and restore it whole.
ScreenHooks &SCREENHOOKS();

// SCREENHOOKS().ApplyCurrentGame, when filled.
void ApplyCurrentGame();

#endif
