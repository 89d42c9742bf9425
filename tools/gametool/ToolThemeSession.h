#ifndef TOOL_THEME_SESSION_H
#define TOOL_THEME_SESSION_H

// The engine a gametool read-out command needs: the root and the bundled data
// mounted, preferences (with "--args" applied), a theme ("--theme", the
// default theme unless given) with its Lua and messages, the recording
// display and texture and font managers, silent sound, and the game state,
// stage statistics and profiles the widgets consult. One per command run.

#include "ToolHost.h"
#include "config/PrefsManager.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include <memory>
#include <string>
#include <vector>

class GameState;
class RageDisplay_Recording;

class ToolThemeSession
{
public:
	// Takes "--root", "--args" and "--theme" off args.
	explicit ToolThemeSession( std::vector<std::string> &args );
	~ToolThemeSession();
	// False, with the reason printed, when the root or theme cannot be used.
	// asMetrics: "Group::Name=value" overrides of the theme's metrics, as
	// the engine's "--metric" takes them.
	bool Start( const std::vector<std::string> &asMetrics = {} );
	// Deletes the theme, Lua, messages, sound, fonts and textures and lets
	// the display go, in the order they depend on each other.
	static void ShutDownThemeGlobals();

private:
	EngineOptions m_Options;
	std::string m_sTheme = "default";
	bool m_bStarted = false;
	PrefsManager m_Prefs;
	StatsManager *m_pStats = nullptr;
	ProfileManager *m_pProfiles = nullptr;
	std::unique_ptr<RageDisplay_Recording> m_pDisplay;
	std::unique_ptr<GameState> m_pGameState;
};

#endif
