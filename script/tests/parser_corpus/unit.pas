unit Counters;
interface
uses Strings;
type
  Counter = class
    value: integer;
    procedure Step;
  end;
procedure Reset(var c: Counter);
implementation
procedure Reset(var c: Counter);
begin
  c.value := 0
end;
procedure Counter.Step;
begin
  with self do
    value := value + 1
end;
begin
  try
    Reset(global)
  except
    on E: Exception do raise E;
  finally
    writeln('done')
  end
initialization
  inc(global.value)
finalization
  global := nil
end.
