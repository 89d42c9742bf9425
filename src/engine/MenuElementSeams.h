#ifndef MENU_ELEMENT_SEAMS_H
#define MENU_ELEMENT_SEAMS_H

// The widgets every menu screen carries (the countdown, the help text and
// the memory-card icons) belong to the widget folder above the screen
// framework: the framework drives them through these small interfaces and
// makes them through makers the widgets fill when they are linked in. An
// unfilled maker gives no element, and the screen does without it.

#include "core/global.h"
#include "core/PlayerNumber.h"
#include <functional>
#include <vector>

class Actor;

struct MenuElementSeams
{
	class Timer
	{
	public:
		virtual ~Timer() {}
		virtual Actor &GetActor() = 0;
		virtual void SetSeconds( float fSeconds ) = 0;
		virtual float GetSeconds() const = 0;
		virtual void Start() = 0;
		virtual void Pause() = 0;
		virtual void Stop() = 0;
		virtual void Disable() = 0;
		virtual void Stall() = 0;
		virtual void EnableStealth( bool bStealth ) = 0;
	};
	class Help
	{
	public:
		virtual ~Help() {}
		virtual Actor &GetActor() = 0;
		virtual void Load( const CStdString &sMetricsGroup ) = 0;
		virtual void SetTips( const std::vector<CStdString> &asTips, const std::vector<CStdString> &asTipsAlt ) = 0;
	};

	std::function<Timer *()> MakeTimer;
	std::function<Help *()> MakeHelp;
	// A loaded card display of the player.
	std::function<Actor *( PlayerNumber pn )> MakeMemoryCardDisplay;
};

MenuElementSeams &MENUELEMENTS();

#endif
