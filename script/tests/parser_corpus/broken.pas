program Broken;
var
  a: integer
begin
  a := (1 + ;
  if a then b := 2 else
end.
