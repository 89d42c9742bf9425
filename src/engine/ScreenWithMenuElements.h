#ifndef SCREEN_WITH_MENU_ELEMENTS_H
#define SCREEN_WITH_MENU_ELEMENTS_H

// The common frame of menu-like screens: the themed header, footer, underlay
// and overlay, the "In", "Out" and "Cancel" transitions, the screen's music
// and its "FirstUpdateCommand". Every element comes from the theme's paths
// and every position and command from the screen's own metrics group.

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/Transition.h"
#include "themes/ElementCategory.h"

class ScreenWithMenuElements: public Screen
{
public:
	explicit ScreenWithMenuElements( const CStdString &sName );
	~ScreenWithMenuElements() override;
	// Subclasses call it before adding children of their own.
	void Init() override;
	void Update( float fDeltaTime ) override;

	void StartTransitioning( ScreenMessage smSendWhenDone );
	void Cancel( ScreenMessage smSendWhenDone );
	bool IsTransitioning() const;
	void TweenOffScreen();

	virtual void StartPlayingMusic();

protected:
	Transition m_In, m_Out, m_Cancel;

private:
	Actor *LoadElement( ElementCategory ec, const CStdString &sElement, const CStdString &sName, int iDrawOrder );

	Actor *m_pHeader = nullptr, *m_pFooter = nullptr, *m_pUnderlay = nullptr, *m_pOverlay = nullptr;
	ThemeMetric<bool> PLAY_MUSIC;
	CStdString m_sFirstUpdateCommand;
};

#endif
