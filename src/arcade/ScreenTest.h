#ifndef SCREEN_TEST_H
#define SCREEN_TEST_H

// Holds one test screen at a time (the sandbox, the sound test or the font
// test), made outside the screen stack and switched with F9 to F12.

#include "core/global.h"
#include "engine/Screen.h"
#include <memory>

class ScreenTest: public Screen
{
public:
	explicit ScreenTest( const CStdString &sName ): Screen( sName ) {}
	~ScreenTest() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void DrawPrimitives() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void SetScreen( int iKind );
	int GetKind() const { return m_iKind; }
	Screen *GetCurrentScreen() const { return m_pScreen.get(); }

private:
	std::unique_ptr<Screen> m_pScreen;
	int m_iKind = -1;
};

#endif
