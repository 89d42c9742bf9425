#ifndef SCREEN_NETWORK_OPTIONS_H
#define SCREEN_NETWORK_OPTIONS_H

// The operator's online settings: connect to a server by address (or drop
// the connection) and start or stop the LAN server built into the engine.

#include "core/global.h"
#include "menus/ScreenOptions.h"

class ScreenNetworkOptions: public ScreenOptions
{
public:
	enum { ROW_CONNECTION, ROW_SERVER, NUM_NETWORK_OPTIONS_LINES };
	enum { SERVER_STOP, SERVER_START };

	explicit ScreenNetworkOptions( const CStdString &sName );
	~ScreenNetworkOptions() override;
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn, InputEventType type ) override;
	using ScreenOptions::MenuStart;

protected:
	void ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override {}
	void ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override {}
	void GoToNextScreen() override;
	void GoToPrevScreen() override;
};

#endif
