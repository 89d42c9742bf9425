#ifndef SCREEN_SELECT_H
#define SCREEN_SELECT_H

// The base of the choice screens: the theme's choices as game commands, the
// button codes typed on the screen, the idle comment and idle timeout, the
// re-evaluation of what may be chosen when theme messages arrive, and the
// application of the chosen commands when the screen is left. How choices
// are shown and moved through is left to the derived screens.

#include "core/global.h"
#include "core/RageTimer.h"
#include "engine/ScreenWithMenuElements.h"
#include "gamestate/GameCommand.h"
#include "input/CodeDetector.h"
#include <vector>

class ScreenSelect: public ScreenWithMenuElements
{
public:
	explicit ScreenSelect( const CStdString &sName );
	~ScreenSelect() override;

	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleMessage( const CStdString &sMessage ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuBack;

	// The index of the choice the player is on.
	virtual int GetSelectionIndex( PlayerNumber pn ) = 0;
	// Re-evaluates which choices can be taken and shows it.
	virtual void UpdateSelectableChoices() = 0;

	const std::vector<GameCommand> &GetChoices() const { return m_aGameCommands; }
	const std::vector<GameCommand> &GetCodeActions() const { return m_aCodeChoices; }

protected:
	std::vector<GameCommand> m_aGameCommands;
	std::vector<CodeItem> m_aCodes;
	std::vector<GameCommand> m_aCodeChoices;
	std::vector<CStdString> m_asSubscribedMessages;

	RageTimer m_timerIdleComment, m_timerIdleTimeout;
	ThemeMetric<float> IDLE_COMMENT_SECONDS;
	ThemeMetric<float> IDLE_TIMEOUT_SECONDS;

	// An optional metric of the screen's group.
	bool MetricB( const CStdString &sName, bool bDefault ) const;
	CStdString MetricS( const CStdString &sName, const CStdString &sDefault = "" ) const;
	float MetricF( const CStdString &sName, float fDefault ) const;
	int MetricI( const CStdString &sName, int iDefault ) const;
	// Runs the actor commands of the metric, when the theme has it.
	void RunMetricCommands( Actor *pActor, const CStdString &sName ) const;
};

#endif
